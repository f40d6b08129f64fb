#include "utilities/grid_poly3.h"

#include <cstddef>

#include "parallel/parallel.h"
#include "utilities/grid_bin_index.h"

void grid_poly3_range(const double* step, double* out, const double* breaks, const double* coefs,
              const std::int32_t* idx, std::int32_t begin, std::int32_t end, std::int32_t n) {
  const double h = step[0];
  const std::ptrdiff_t pieces = static_cast<std::ptrdiff_t>(n) - 1;
  const double* c1 = coefs + pieces;
  const double* c2 = coefs + 2 * pieces;
  const double* c3 = coefs + 3 * pieces;
  // Horner's scheme, each product rounded before its sum; d is the rounded product j * h
  // less the piece's left break. One sweep gives the same values as one sweep per
  // coefficient with the partial sums kept in out, at half the memory traffic.
  for (std::int32_t j = begin; j < end; ++j) {
    const std::ptrdiff_t k = idx[j] - 1;
    const double d = static_cast<double>(j) * h - breaks[k];
    double v = coefs[k];
    v = d * v + c1[k];
    v = d * v + c2[k];
    out[j] = d * v + c3[k];
  }
}

void grid_poly3(const double* step, double* out, const double* breaks, const double* coefs,
                const std::int32_t* idx, std::int32_t count, std::int32_t n) {
  if (count <= 0) return;
  grid_poly3_range(step, out, breaks, coefs, idx, 0, count, n);
}

void grid_poly3_curve(const double* step, double* out, const double* breaks, const double* coefs,
                      std::int32_t* idx, std::int32_t count, std::int32_t n, unsigned workers) {
  if (count <= 0) return;
  const unsigned w = par::plan(workers, static_cast<std::uint64_t>(count),
                               grid_poly3_points_per_worker);
  const std::uint32_t nb = static_cast<std::uint32_t>(n);
  // A call that may be stopped takes the ranges below on one worker too (the same
  // bits), so that it can stop between them.
  if (w <= 1 && !par::stoppable()) {
    grid_piece_index(idx, step, breaks, count, nb);
    grid_poly3(step, out, breaks, coefs, idx, count, n);
    return;
  }
  const std::size_t points = static_cast<std::size_t>(count);
  const std::int32_t chunk =
      static_cast<std::int32_t>(par::chunk_for(w, points, grid_points_per_range));
  auto pass = [&](std::size_t b, std::size_t e, unsigned) {
    grid_piece_index_range(idx, step, breaks, count, nb, static_cast<std::int32_t>(b),
                           static_cast<std::int32_t>(e));
  };
  par::for_ranges(w, points, static_cast<std::size_t>(chunk), pass);
  // After a stop some ranges hold no indices: nothing may read them.
  if (par::stop_requested()) return;
  grid_piece_index_join(idx, step, breaks, count, nb, chunk);
  auto eval = [&](std::size_t b, std::size_t e, unsigned) {
    grid_poly3_range(step, out, breaks, coefs, idx, static_cast<std::int32_t>(b),
             static_cast<std::int32_t>(e), n);
  };
  par::for_ranges(w, points, static_cast<std::size_t>(chunk), eval);
}
