#include "distributions/banded_default_pmf.h"

#include <cmath>
#include <cstring>

#include "parallel/parallel.h"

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

// Names with q1, r1 = 1 - q1 and then q2, r2 = 1 - q2 in one descending pass: the same
// products and sums as two calls of shift_in with tops t1 and t2 (t2 = t1 or t1 + 1),
// each followed by its update of dist[0], so the same bits; the band is loaded and
// stored once instead of twice. a(k) is the value name 1 leaves at count k: its update
// for 1 <= k <= t1, r1 * dist[0] at 0, and dist[k] unchanged above t1. Counts are taken
// two at a time (SSE2); every lane is the scalar operation.
inline void shift_in_two(double* dist, std::uint32_t t1, std::uint32_t t2, double q1, double r1,
                         double q2, double r2) {
  typedef double pair __attribute__((vector_size(16)));
  double carry = t2 > t1 ? dist[t2] : r1 * dist[t2] + q1 * dist[t2 - 1];  // a(t2)
  const pair R1 = {r1, r1}, Q1 = {q1, q1}, R2 = {r2, r2}, Q2 = {q2, q2};
  std::uint32_t k = t2;
  for (; k >= 3; k -= 2) {
    pair lo, lower;
    std::memcpy(&lo, dist + k - 2, sizeof lo);        // dist[k-2], dist[k-1]
    std::memcpy(&lower, dist + k - 3, sizeof lower);  // dist[k-3], dist[k-2]
    const pair a = R1 * lo + Q1 * lower;              // a(k-2), a(k-1)
    const pair above = {a[1], carry};                 // a(k-1), a(k)
    const pair updated = R2 * above + Q2 * a;         // counts k-1 and k after name 2
    std::memcpy(dist + k - 1, &updated, sizeof updated);
    carry = a[0];
  }
  for (; k >= 2; --k) {
    const double a = r1 * dist[k - 1] + q1 * dist[k - 2];
    dist[k] = r2 * carry + q2 * a;
    carry = a;
  }
  const double a0 = r1 * dist[0];
  dist[1] = r2 * carry + q2 * a0;
  dist[0] = r2 * a0;
}

// Names between two looks at a stop request: some 2^20 count updates, about a
// millisecond, whatever the band.
std::uint32_t names_per_look(std::uint32_t band) {
  const std::uint32_t k = (std::uint32_t(1) << 20) / (band + 1);
  return k > 2 ? k : 2;
}

}  // namespace

void banded_default_pmf(const double* p, double* dist, std::uint32_t n) {
  double s = 0.0;
  for (std::uint32_t i = 0; i < n; ++i) s += p[i];
  const std::int32_t k = trunc_int32((s + 8.0) + 8.0 * std::sqrt(s));
  // Unsigned comparison: a negative K (S negative or NaN) leaves the band at n.
  const std::uint32_t band = static_cast<std::uint32_t>(k) <= n ? static_cast<std::uint32_t>(k) : n;

  dist[0] = 1.0;
  std::uint32_t j = 0;
  // Names in blocks, with a look at a stop request between two (a stopped call leaves
  // dist unfinished: its host throws it away); each block's loop is the plain one.
  const std::uint32_t look = names_per_look(band);
  while (j + 1 < n) {
    const std::uint32_t end = n - 1 - j > look ? j + look : n - 1;
    // Two names per pass. Name j + 1 needs dist[j + 2] = 0 before it starts; name j never
    // reaches that count, so it may be cleared first.
    for (; j < end; j += 2) {
      const double q1 = p[j], q2 = p[j + 1];
      dist[j + 1] = 0.0;
      dist[j + 2] = 0.0;
      const std::uint32_t t1 = band < j + 1 ? band : j + 1;
      const std::uint32_t t2 = band < j + 2 ? band : j + 2;
      shift_in_two(dist, t1, t2, q1, 1 - q1, q2, 1 - q2);
    }
    if (j + 1 < n && par::stop_requested()) return;
  }
  for (; j < n; ++j) {
    const double q = p[j];
    const double r = 1 - q;
    dist[j + 1] = 0.0;
    const std::uint32_t top = band < j + 1 ? band : j + 1;
    shift_in(dist, top, q, r);
    dist[0] = r * dist[0];
  }
}

void convolve_default_pmf(const double* p, double* dist, std::uint32_t count,
                          std::uint32_t offset) {
  // No band: each name's pass reaches its own count, so a block of k names starting at top
  // t costs about k (t + k) updates; k = min(2^20 / t, 1024) keeps that near 2^20.
  std::uint32_t i = 0;
  while (i < count) {
    const std::uint32_t top = offset + i + 1;
    std::uint32_t k = (std::uint32_t(1) << 20) / top;
    k = k < 1 ? 1 : k > 1024 ? 1024 : k;
    const std::uint32_t end = count - i > k ? i + k : count;
    for (; i < end; ++i) {
      const double q = p[i];
      const double r = 1 - q;
      // dist[k] * (1 - q) + dist[k - 1] * q: the same products as in shift_in.
      shift_in(dist, offset + i + 1, q, r);
      dist[0] = dist[0] * r;
    }
    if (i < count && par::stop_requested()) return;
  }
}
