#include "utilities/grid_poly3_c2.h"

#include <cstddef>

void grid_poly3_c2(const double* step, double* out, const double* breaks, const double* coefs,
                   const std::int32_t* idx, std::int32_t count, std::int32_t n) {
  if (count <= 0) return;
  const double h = step[0];
  const std::ptrdiff_t pieces = static_cast<std::ptrdiff_t>(n) - 1;
  const double* c1 = coefs + pieces;
  const double* c2 = coefs + 2 * pieces;
  const double* c3 = coefs + 3 * pieces;
  // Horner's scheme, each product rounded before its sum; d is the rounded product j * h
  // less the piece's left break. One sweep gives the same values as one sweep per
  // coefficient with the partial sums kept in out, at half the memory traffic.
  for (std::int32_t j = 0; j < count; ++j) {
    const std::ptrdiff_t k = idx[j] - 1;
    const double d = static_cast<double>(j) * h - breaks[k];
    double v = coefs[k];
    v = d * v + c1[k];
    v = d * v + c2[k];
    out[j] = d * v + c3[k];
  }
}
