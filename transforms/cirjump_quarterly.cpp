/*
 * Fills an m-by-ncols column-major matrix with M(t) on a quarterly grid per name. Both entry
 * points pack their arguments into one Quarterly, whose block works through a rectangle of names
 * and columns: rows with u near zero go to band, the others fix their per-name constants first and
 * then evaluate times in chunks. The parallel entry hands out one-name blocks when more than one
 * worker is planned and otherwise calls the serial one.
 */
#include "transforms/cirjump_quarterly.h"

#include <cmath>
#include <cstddef>

#include "parallel/parallel.h"
#include "transforms/cirjump_accurate.h"
#include "transforms/cirjump_guard.h"
#include "transforms/cirjump_mgf.h"
#include "transforms/name_blocks.h"

namespace {

struct Quarterly {
  const double *x0, *grid_start, *kappa, *theta, *sigma, *l, *mu, *u;
  double* out;
  std::size_t rows;
  Accuracy accuracy;

  // Row i inside the small-argument band: 1.0, where M(t) = 1 + u E[int X] + ... lies within
  // the guard's tolerance of it, E[int X over [0, t]] <= x0 t + (kappa theta + l mu) t^2 / 2;
  // past that, at the model's floored volatility, the cancellation-free form. Decided time
  // by time, so any split into blocks decides alike.
  void band(std::int32_t i, std::int32_t j_begin, std::int32_t j_end) const {
    double* row = out + i;
    const double s = sigma[i] > 1e-5 ? sigma[i] : 1e-5;
    // With Accuracy::full this is false, so a row with u == 0 stays exactly 1.0.
    const bool guarded = accuracy == Accuracy::defined &&
                         guard::in_model(x0[i], kappa[i], theta[i], s, l[i], mu[i], 0.0);
    const double drift = kappa[i] * theta[i] + l[i] * mu[i];
    for (std::int32_t j = j_begin; j < j_end; ++j) {
      const double t = grid_start[i] + 0.25 * j;
      double v = 1.0;
      // With x0 = 0.02, drift = 0.01, t = 2 and u = 5e-11 the bound is 5e-11 * (0.04 + 0.02) =
      // 3e-12, which is compared with the tolerance. A NaN or negative t fails the test and keeps
      // 1.0.
      if (guarded && t >= 0.0 &&
          std::fabs(u[i]) * (x0[i] * t + drift * t * t * 0.5) > guard::tolerance)
        mgf_accurate(MgfRow{true, s * s}, u[i], x0[i], kappa[i], theta[i], l[i], mu[i], &t, 1,
                     &v);
      row[rows * j] = v;
    }
  }

  // Names i0 .. i1-1 at grid columns j_begin .. j_end-1.
  void block(std::int32_t i0, std::int32_t i1, std::int32_t j_begin, std::int32_t j_end) const {
    for (std::int32_t i = i0; i < i1; ++i) {
      double* row = out + i;
      // A NaN u matches neither test, so it goes on to the evaluation below and is not turned into
      // 1.0.
      if (accuracy == Accuracy::full ? u[i] == 0.0 : -1e-10 < u[i] && u[i] < 1e-10) {
        band(i, j_begin, j_end);
        continue;
      }
      const MgfRow r = mgf_row(u[i], kappa[i], theta[i], sigma[i], l[i], mu[i], accuracy);
      // An accurate row never reads k, so it gets zeros in place of constants formed with the
      // floored volatility.
      const MgfName k = r.accurate ? MgfName{} : mgf_name(kappa[i], theta[i], sigma[i], l[i],
                                                          mu[i], u[i]);
      double t[kMgfChunk], v[kMgfChunk];
      for (std::int32_t j0 = j_begin; j0 < j_end; j0 += kMgfChunk) {
        const int n = j_end - j0 < kMgfChunk ? j_end - j0 : kMgfChunk;
        // Computed from the absolute column, not by adding up steps, so a cell's time does not
        // depend on where its block or chunk begins.
        for (int c = 0; c < n; ++c) t[c] = grid_start[i] + 0.25 * (j0 + c);
        if (r.accurate)
          mgf_accurate(r, u[i], x0[i], kappa[i], theta[i], l[i], mu[i], t, n, v);
        else
          mgf_chunk(k, t, n, x0[i], v);
        for (int c = 0; c < n; ++c) row[rows * (j0 + c)] = v[c];
      }
    }
  }
};

}  // namespace

void cirjump_quarterly(const double* x0, const double* grid_start, const double* kappa,
                       const double* theta, const double* sigma, const double* l,
                       const double* mu, double* out, std::int32_t m, std::int32_t ncols,
                       const double* u, Accuracy accuracy) {
  const std::size_t rows = m > 0 ? static_cast<std::size_t>(m) : 0;
  const Quarterly q{x0, grid_start, kappa, theta, sigma, l, mu, u, out, rows, accuracy};
  q.block(0, m, 0, ncols);
}

void cirjump_quarterly_parallel(const double* x0, const double* grid_start, const double* kappa,
                                const double* theta, const double* sigma, const double* l,
                                const double* mu, double* out, std::int32_t m,
                                std::int32_t ncols, const double* u, Accuracy accuracy,
                                unsigned workers) {
  // Must precede the casts, where a negative count would wrap to a huge one, and for_name_blocks,
  // which divides by ncols when it is small.
  if (m <= 0 || ncols <= 0) return;
  const std::uint64_t cells = static_cast<std::uint64_t>(m) * static_cast<std::uint64_t>(ncols);
  const unsigned w = par::plan(workers, cells, mgf_cells_per_worker);
  if (w <= 1) {
    cirjump_quarterly(x0, grid_start, kappa, theta, sigma, l, mu, out, m, ncols, u, accuracy);
    return;
  }
  const Quarterly q{x0,  grid_start, kappa, theta, sigma, l, mu, u, out, static_cast<std::size_t>(m),
                    accuracy};
  for_name_blocks(q, m, ncols, w);
}
