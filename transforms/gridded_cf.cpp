#include "transforms/transform_calls.h"

#include <cstddef>

#include "transforms/grid_exp.h"
#include "utilities/grid_bin_index_c2.h"
#include "utilities/grid_poly3_c2.h"

void gridded_cf(double* z_re, double* z_im, std::ptrdiff_t z_stride, const double* h,
                const double* breaks_re, const double* coefs_re, const double* breaks_im,
                const double* coefs_im,
                std::int32_t count, std::uint32_t n, double* block) {
  // R, I and both index vectors: 24 bytes per point, doubles first.
  const std::size_t points = static_cast<std::size_t>(count);
  double* r = block;
  double* im = block + points;
  std::int32_t* idx_re = reinterpret_cast<std::int32_t*>(block + 2 * points);
  std::int32_t* idx_im = idx_re + points;
  const std::int32_t nn = static_cast<std::int32_t>(n);
  grid_piece_index(idx_re, h, breaks_re, count, n);
  grid_piece_index(idx_im, h, breaks_im, count, n);
  grid_poly3_c2(h, r, breaks_re, coefs_re, idx_re, count, nn);
  grid_poly3_c2(h, im, breaks_im, coefs_im, idx_im, count, nn);
  grid_exp_strided(z_re, z_im, z_stride, r, im, count);
}
