#include "utilities/running_peak.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

void running_peak(const double* x, double* peak, std::uint32_t m, std::uint32_t n) {
  if (m == 0 || n == 0) return;
  // The new element on the left, strictly: a NaN is passed over, a tie keeps the earlier
  // element (-0 then 0 stays -0). This order also maps onto the processor's max.
  if (m == 1) {
    double best = x[0];
    peak[0] = best;
    for (std::uint32_t c = 1; c < n; ++c) {
      best = x[c] > best ? x[c] : best;
      peak[c] = best;
    }
    return;
  }
  std::memcpy(peak, x, static_cast<std::size_t>(m) * sizeof(double));
  // Column by column rather than row by row: each element depends only on its left
  // neighbour in the same row, so the results are the same and memory is walked in order.
  const std::size_t rows = m;
  for (std::uint32_t c = 1; c < n; ++c) {
    const double* __restrict xc = x + c * rows;
    const double* __restrict prev = peak + (c - 1) * rows;
    double* __restrict out = peak + c * rows;
    for (std::size_t i = 0; i < rows; ++i) out[i] = xc[i] > prev[i] ? xc[i] : prev[i];
  }
}
