#include <cstddef>

#include "transforms/cirjump_mgf.h"

void cirjump_timed_c(const double* x0, const double* times, const double* kappa,
                     const double* theta, const double* sigma, const double* l, const double* mu,
                     double* out, const double* u, std::int32_t m, std::int32_t n) {
  const std::size_t rows = m > 0 ? static_cast<std::size_t>(m) : 0;
  for (std::int32_t i = 0; i < m; ++i) {
    double* row = out + i;
    const double* at = times + i;
    // No band: only u == 0 itself (either sign) is answered without the closed form.
    if (u[i] == 0.0) {
      for (std::int32_t j = 0; j < n; ++j) row[rows * j] = 1.0;
      continue;
    }
    const MgfName k = mgf_name(kappa[i], theta[i], sigma[i], l[i], mu[i], u[i]);
    double t[kMgfChunk], v[kMgfChunk];
    for (std::int32_t j0 = 0; j0 < n; j0 += kMgfChunk) {
      const int c_n = n - j0 < kMgfChunk ? n - j0 : kMgfChunk;
      for (int c = 0; c < c_n; ++c) t[c] = at[rows * (j0 + c)];
      mgf_chunk(k, t, c_n, x0[i], v);
      for (int c = 0; c < c_n; ++c) row[rows * (j0 + c)] = v[c];
    }
  }
}
