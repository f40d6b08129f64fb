#include "transforms/gridded_cf.h"

#include <cstddef>

#include "parallel/parallel.h"
#include "transforms/grid_exp.h"
#include "utilities/grid_bin_index.h"
#include "utilities/grid_poly3.h"

void gridded_cf(double* z_re, double* z_im, std::ptrdiff_t z_stride, const double* h,
                const double* breaks_re, const double* coefs_re, const double* breaks_im,
                const double* coefs_im, std::int32_t count, std::uint32_t n, double* values,
                std::int32_t* pieces, unsigned workers) {
  const std::size_t points = static_cast<std::size_t>(count);
  double* r = values;
  double* im = values + points;
  std::int32_t* idx_re = pieces;
  std::int32_t* idx_im = pieces + points;
  const std::int32_t nn = static_cast<std::int32_t>(n);
  const unsigned w = par::plan(workers, points, gridded_cf_points_per_worker);
  // A call that may be stopped takes the ranges below on one worker too (the same
  // bits), so that it can stop between them.
  if (w <= 1 && !par::stoppable()) {
    grid_piece_index(idx_re, h, breaks_re, count, n);
    grid_piece_index(idx_im, h, breaks_im, count, n);
    grid_poly3(h, r, breaks_re, coefs_re, idx_re, count, nn);
    grid_poly3(h, im, breaks_im, coefs_im, idx_im, count, nn);
    grid_exp_strided(z_re, z_im, z_stride, r, im, count);
    return;
  }
  // The bin pass carries a counter from point to point: each range starts from a guess
  // and the join repairs the range starts where the guess was not the pass's counter.
  const std::int32_t chunk = static_cast<std::int32_t>(par::chunk_for(w, points, 1024));
  auto pass = [&](std::size_t b, std::size_t e, unsigned) {
    const std::int32_t j0 = static_cast<std::int32_t>(b), j1 = static_cast<std::int32_t>(e);
    grid_piece_index_range(idx_re, h, breaks_re, count, n, j0, j1);
    grid_piece_index_range(idx_im, h, breaks_im, count, n, j0, j1);
  };
  par::for_ranges(w, points, static_cast<std::size_t>(chunk), pass);
  // After a stop some ranges hold no indices: nothing may read them.
  if (par::stop_requested()) return;
  grid_piece_index_join(idx_re, h, breaks_re, count, n, chunk);
  grid_piece_index_join(idx_im, h, breaks_im, count, n, chunk);
  // The evaluation and the exponential read and write point j only, so each range runs
  // them on its own points.
  auto evaluate = [&](std::size_t b, std::size_t e, unsigned) {
    const std::int32_t j0 = static_cast<std::int32_t>(b), j1 = static_cast<std::int32_t>(e);
    grid_poly3_range(h, r, breaks_re, coefs_re, idx_re, j0, j1, nn);
    grid_poly3_range(h, im, breaks_im, coefs_im, idx_im, j0, j1, nn);
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(b) * z_stride;
    grid_exp_strided(z_re + at, z_im + at, z_stride, r + b, im + b, j1 - j0);
  };
  par::for_ranges(w, points, static_cast<std::size_t>(chunk), evaluate);
}
