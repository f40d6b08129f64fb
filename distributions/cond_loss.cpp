#include "distributions/cond_loss.h"

#include <cmath>

namespace {

// Truncation toward zero to a signed 32-bit integer as x86 performs it: NaN and values
// outside the range give INT32_MIN (the conversion would otherwise be undefined).
std::int32_t trunc_int32(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// dist[k] = r * dist[k] + q * dist[k - 1] for k = top down to 1, with r = 1 - q.
// Every new value depends on two old ones only, so the compiler may compute a block of
// counts at once (loads before stores) without changing a single bit.
inline void shift_in(double* __restrict dist, std::uint32_t top, double q, double r) {
  for (std::uint32_t k = top; k >= 1; --k) dist[k] = r * dist[k] + q * dist[k - 1];
}

}  // namespace

void cond_loss_c(const double* p, double* dist, std::uint32_t n) {
  double s = 0.0;
  for (std::uint32_t i = 0; i < n; ++i) s += p[i];
  const std::int32_t k = trunc_int32((s + 8.0) + 8.0 * std::sqrt(s));
  // Unsigned comparison: a negative K (S negative or NaN) leaves the band at n.
  const std::uint32_t band = static_cast<std::uint32_t>(k) <= n ? static_cast<std::uint32_t>(k) : n;

  dist[0] = 1.0;
  for (std::uint32_t j = 0; j < n; ++j) {
    const double q = p[j];
    const double r = 1 - q;
    dist[j + 1] = 0.0;
    const std::uint32_t top = band < j + 1 ? band : j + 1;
    shift_in(dist, top, q, r);
    dist[0] = r * dist[0];
  }
}

void group_loss_c(const double* p, double* dist, std::uint32_t count, std::uint32_t offset) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const double q = p[i];
    const double r = 1 - q;
    // dist[k] * (1 - q) + dist[k - 1] * q: the same products as in shift_in.
    shift_in(dist, offset + i + 1, q, r);
    dist[0] = dist[0] * r;
  }
}
