#include "utilities/grid_poly3_c2.h"

#include <cstddef>

void grid_poly3_c2(const double* step, double* out, const double* breaks, const double* coefs,
                   const std::int32_t* idx, std::int32_t count, std::int32_t n) {
  if (count <= 0) return;
  const double h = step[0];
  const std::ptrdiff_t pieces = static_cast<std::ptrdiff_t>(n) - 1;
  // Horner's scheme one coefficient per sweep; the partial sums wait in out. d is
  // recomputed each sweep, product first and then the difference, with the same bits.
  for (std::ptrdiff_t p = 1; p <= 3; ++p) {
    const double* column = coefs + pieces * p;
    for (std::int32_t j = 0; j < count; ++j) {
      const std::ptrdiff_t k = idx[j] - 1;
      const double d = static_cast<double>(j) * h - breaks[k];
      const double v = p == 1 ? coefs[k] : out[j];
      out[j] = d * v + column[k];
    }
  }
}
