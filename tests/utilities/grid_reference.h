// Plain references for curves on a uniform grid, shared by the tests of grid_poly3_c2
// (tests/utilities) and of gridded_cf_c (tests/transforms): every break searched for each
// point, Horner's scheme written out. Nothing of the kernels is used.
#pragma once

#include <cstddef>
#include <vector>

namespace grid_ref {

// The tolerance a break is lowered by before the strict comparison with a grid point.
constexpr double tol = 3e-11;

// Grid point j as the functions form it: one rounded product.
inline double point(int j, double h) { return static_cast<double>(j) * h; }

// Piece of a point, by search over every interior break: the last interior break less the
// tolerance below the point, else piece 0 (below b_1, and below b_0 by extrapolation);
// beyond the last break this is the last piece.
inline int plain_piece(double x, const std::vector<double>& breaks) {
  int k = 0;
  for (std::size_t m = 1; m + 1 < breaks.size(); ++m)
    if (breaks[m] - tol < x) k = static_cast<int>(m);
  return k;
}

// Curve values by a plain search and Horner's scheme written out.
inline std::vector<double> plain_curve(double h, int count, const std::vector<double>& breaks,
                                       const std::vector<double>& coefs) {
  const std::size_t pieces = breaks.size() - 1;
  std::vector<double> v;
  for (int j = 0; j < count; ++j) {
    const double x = point(j, h);
    const int k = plain_piece(x, breaks);
    const double d = x - breaks[k];
    const double* a = &coefs[k];
    v.push_back(((a[0] * d + a[pieces]) * d + a[2 * pieces]) * d + a[3 * pieces]);
  }
  return v;
}

}  // namespace grid_ref
