#include "transforms/transform_calls.h"

#include <cmath>

bool cirjump_quarter_count(const double* T, std::uint32_t m, std::int32_t* ncols) {
  double Tmax = 0.0;
  for (std::uint32_t i = 0; i < m; ++i) Tmax = Tmax > T[i] ? Tmax : T[i];
  const double quarters = std::ceil(4.0 * Tmax);
  if (!(std::isfinite(quarters) && quarters <= 2147483647.0)) return false;
  // A NaN maturity followed only by negative ones leaves a finite negative maximum: no
  // columns, as when every maturity is at most 0.
  *ncols = quarters > 0.0 ? static_cast<std::int32_t>(quarters) : 0;
  return true;
}

void cirjump_grid_starts(double* grid_start, const double* T, std::uint32_t m) {
  for (std::uint32_t i = 0; i < m; ++i) {
    const double start = T[i] - 0.25 * std::floor(4.0 * T[i]);
    grid_start[i] = start == 0.0 ? 0.25 : start;
  }
}
