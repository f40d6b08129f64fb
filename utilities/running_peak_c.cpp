#include "utilities/running_peak_c.h"

#include <cstddef>
#include <cstdint>

void running_peak_c(const double* x, double* peak, std::uint32_t m, std::uint32_t n) {
  if (m == 0 || n == 0) return;
  for (std::uint32_t i = 0; i < m; ++i) peak[i] = x[i];
  // Column by column rather than row by row: each element depends only on its left
  // neighbour in the same row, so the results are the same and memory is walked in order.
  const std::size_t rows = m;
  for (std::uint32_t c = 1; c < n; ++c) {
    const double* xc = x + c * rows;
    const double* prev = peak + (c - 1) * rows;
    double* out = peak + c * rows;
    for (std::size_t i = 0; i < rows; ++i) {
      // New element on the left, strictly: a NaN is passed over, a tie keeps the earlier.
      out[i] = xc[i] > prev[i] ? xc[i] : prev[i];
    }
  }
}
