#include "transforms/grid_exp.h"

#include <cmath>
#include <cstddef>

#include "parallel/parallel.h"
#include "utilities/grid_bin_index_c2.h"
#include "utilities/grid_poly3_c2.h"

void grid_exp(double* z_re, double* z_im, const double* r, const double* im, std::int32_t count) {
  for (std::int32_t j = 0; j < count; ++j) {
    const double e = std::exp(r[j]);
    z_re[j] = e * std::cos(im[j]);
    z_im[j] = e * std::sin(im[j]);
  }
}

void gridded_cf(double* z_re, double* z_im, double* r, double* im, std::int32_t* idx_re,
                std::int32_t* idx_im, const double* step, const double* breaks_re,
                const double* coefs_re, const double* breaks_im, const double* coefs_im,
                std::int32_t count, std::uint32_t n, unsigned workers) {
  if (count <= 0) return;
  const std::int32_t nn = static_cast<std::int32_t>(n);
  const unsigned w = par::plan(workers, static_cast<std::uint64_t>(count),
                               gridded_cf_points_per_worker);
  if (w <= 1) {
    grid_piece_index(idx_re, step, breaks_re, count, n);
    grid_piece_index(idx_im, step, breaks_im, count, n);
    grid_poly3_c2(step, r, breaks_re, coefs_re, idx_re, count, nn);
    grid_poly3_c2(step, im, breaks_im, coefs_im, idx_im, count, nn);
    grid_exp(z_re, z_im, r, im, count);
    return;
  }
  const std::size_t points = static_cast<std::size_t>(count);
  const std::int32_t chunk = static_cast<std::int32_t>(par::chunk_for(w, points, 1024));
  auto pass = [&](std::size_t b, std::size_t e, unsigned) {
    const std::int32_t j0 = static_cast<std::int32_t>(b), j1 = static_cast<std::int32_t>(e);
    grid_piece_index_range(idx_re, step, breaks_re, count, n, j0, j1);
    grid_piece_index_range(idx_im, step, breaks_im, count, n, j0, j1);
  };
  par::for_ranges(w, points, static_cast<std::size_t>(chunk), pass);
  grid_piece_index_join(idx_re, step, breaks_re, count, n, chunk);
  grid_piece_index_join(idx_im, step, breaks_im, count, n, chunk);
  // Each range evaluates its own points: the evaluation and the exponential read and
  // write point j only, so a range can run them on an offset view of the arrays.
  auto values = [&](std::size_t b, std::size_t e, unsigned) {
    const std::int32_t j0 = static_cast<std::int32_t>(b), len = static_cast<std::int32_t>(e - b);
    grid_poly3_range(step, r, breaks_re, coefs_re, idx_re, j0, j0 + len, nn);
    grid_poly3_range(step, im, breaks_im, coefs_im, idx_im, j0, j0 + len, nn);
    grid_exp(z_re + b, z_im + b, r + b, im + b, len);
  };
  par::for_ranges(w, points, static_cast<std::size_t>(chunk), values);
}
