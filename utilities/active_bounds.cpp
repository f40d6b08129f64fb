#include "utilities/active_bounds.h"

#include <cstdint>

void active_bounds(const double* x, const double* lo, const double* hi, double* first,
                   double* last, std::uint32_t n) {
  const double t = lo[0] - 1e-10;
  std::uint64_t i = 0;  // 64 bits: i + 1 below must not wrap at the top of the range
  for (; i < n; ++i) {
    if (x[i] >= t) {
      *first = static_cast<double>(i) + 1.0;
      break;
    }
  }
  // Left as the caller created it (0) when nothing qualifies.
  *last = *first;
  const double u = hi[0] + 1e-10;
  // Never at or below the element found above; empty when the forward search ran out.
  for (std::uint64_t j = n; j > i + 1; --j) {
    if (x[j - 1] <= u) {
      *last = static_cast<double>(j);
      break;
    }
  }
}
