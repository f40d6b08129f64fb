/*
 * Sizes and places a grid of quarterly times leading up to each name's maturity, then fills it
 * with the transform. The count comes first, since its ncols sizes the output; the starts are then
 * written before the transform reads them.
 */
#include "transforms/quarter_grid.h"

#include <cmath>

#include "transforms/cirjump_quarterly.h"

bool cirjump_quarter_count(const double* T, std::uint32_t m, std::int32_t* ncols) {
  double Tmax = 0.0;
  for (std::uint32_t i = 0; i < m; ++i) Tmax = Tmax > T[i] ? Tmax : T[i];
  const double quarters = std::ceil(4.0 * Tmax);
  // Tested before the cast, which is undefined for a NaN or out-of-range value; on false ncols is
  // left unwritten.
  if (!(std::isfinite(quarters) && quarters <= 2147483647.0)) return false;
  // A NaN maturity followed only by negative ones leaves a finite negative maximum: no
  // columns, as when every maturity is at most 0.
  *ncols = quarters > 0.0 ? static_cast<std::int32_t>(quarters) : 0;
  return true;
}

void cirjump_grid_starts(double* grid_start, const double* T, std::uint32_t m) {
  for (std::uint32_t i = 0; i < m; ++i) {
    // T = 1.1 starts at about 0.1 and reaches 1.1 in column 4 of 5; T = 1.0 gives 0, moved to
    // 0.25, and reaches 1.0 in column 3 of 4.
    const double start = T[i] - 0.25 * std::floor(4.0 * T[i]);
    grid_start[i] = start == 0.0 ? 0.25 : start;
  }
}

void cirjump_quarterly_grid(const double* x0, const double* kappa, const double* theta,
                            const double* sigma, const double* l, const double* mu,
                            const double* T, const double* u, double* out, std::uint32_t m,
                            std::int32_t ncols, double* grid_start, Accuracy accuracy,
                            unsigned workers) {
  cirjump_grid_starts(grid_start, T, m);
  cirjump_quarterly_parallel(x0, grid_start, kappa, theta, sigma, l, mu, out,
                             static_cast<std::int32_t>(m), ncols, u, accuracy, workers);
}
