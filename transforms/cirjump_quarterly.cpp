#include <cstddef>

#include "transforms/cirjump_mgf.h"

void cirjump_quarterly_c(const double* x0, const double* grid_start, const double* kappa,
                         const double* theta, const double* sigma, const double* l,
                         const double* mu, double* out, std::int32_t m, std::int32_t ncols,
                         const double* u) {
  const std::size_t rows = m > 0 ? static_cast<std::size_t>(m) : 0;
  for (std::int32_t i = 0; i < m; ++i) {
    double* row = out + i;
    if (-1e-10 < u[i] && u[i] < 1e-10) {
      for (std::int32_t j = 0; j < ncols; ++j) row[rows * j] = 1.0;
      continue;
    }
    const MgfName k = mgf_name(kappa[i], theta[i], sigma[i], l[i], mu[i], u[i]);
    double t[kMgfChunk], v[kMgfChunk];
    for (std::int32_t j0 = 0; j0 < ncols; j0 += kMgfChunk) {
      const int n = ncols - j0 < kMgfChunk ? ncols - j0 : kMgfChunk;
      for (int c = 0; c < n; ++c) t[c] = grid_start[i] + 0.25 * (j0 + c);
      mgf_chunk(k, t, n, x0[i], v);
      for (int c = 0; c < n; ++c) row[rows * (j0 + c)] = v[c];
    }
  }
}
