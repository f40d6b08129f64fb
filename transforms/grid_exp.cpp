/*
 * Turns arrays of exponents and angles into the two parts of a complex exponential; the contiguous
 * form is the strided loop run with stride 1.
 */
#include "transforms/grid_exp.h"

#include <cmath>

void grid_exp_strided(double* z_re, double* z_im, std::ptrdiff_t stride, const double* r,
                      const double* im, std::int32_t count) {
  for (std::int32_t j = 0; j < count; ++j) {
    const double e = std::exp(r[j]);
    z_re[j * stride] = e * std::cos(im[j]);
    z_im[j * stride] = e * std::sin(im[j]);
  }
}

void grid_exp(double* z_re, double* z_im, const double* r, const double* im, std::int32_t count) {
  grid_exp_strided(z_re, z_im, 1, r, im, count);
}
