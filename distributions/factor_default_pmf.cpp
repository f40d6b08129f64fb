/*
 * Computes every name's default probability into p first, because the banded recursion sums them
 * all to size its band.
 */
#include "distributions/factor_default_pmf.h"

#include <cmath>

#include "distributions/banded_default_pmf.h"

void factor_default_pmf(double* dist, const double* a, const double* w, const double* x,
                        std::uint32_t n, double* p) {
  const double minus_x = -*x;
  for (std::uint32_t i = 0; i < n; ++i) p[i] = 1 - w[i] * std::exp(minus_x * a[i]);
  banded_default_pmf(p, dist, n);
}
