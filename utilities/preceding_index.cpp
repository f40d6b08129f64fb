#include "utilities/preceding_index.h"

#include <cstdint>

void preceding_index(double* position, const double* ref, const double* queries,
                     std::uint32_t n, std::uint32_t q) {
  // Signed pointers as the walk needs them; 64 bits so that no count of the host's
  // 32-bit range wraps.
  std::int64_t i = static_cast<std::int64_t>(n) - 1;
  for (std::int64_t j = static_cast<std::int64_t>(q) - 1; j >= 0; --j) {
    const double v = queries[j];
    // The comparison comes first: a NaN on either side ends the walk where it is.
    while (v < ref[i] && i > 0) --i;
    position[j] = static_cast<double>(i + 1);
  }
}
