// Independent references for the default-count distributions:
//  - brute force: every subset of defaulting names (and every state of the sector
//    factors) enumerated in long double, with the sum of absolute terms to scale errors;
//  - plain transcriptions of the defined steps, scalar, with full-length scratch and
//    no shortcuts, to hold the built functions to the last bit.
// They include nothing of the kernels (the Gauss-Legendre rules too are written out again
// here): a shared line would hide a fault from the very test meant to catch it.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace ref {

struct Exact {
  std::vector<long double> value;      // P(N = k)
  std::vector<long double> magnitude;  // sum of |terms| behind each value
};

// Poisson-binomial distribution by enumerating all 2^n default sets. Valid as an
// algebraic identity for any real p, inside [0, 1] or not.
inline Exact enumerate(const std::vector<long double>& p) {
  const std::size_t n = p.size();
  Exact e{std::vector<long double>(n + 1, 0.0L), std::vector<long double>(n + 1, 0.0L)};
  for (std::uint64_t set = 0; set < (std::uint64_t{1} << n); ++set) {
    long double prod = 1.0L;
    int k = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (set >> i & 1) {
        prod *= p[i];
        ++k;
      } else {
        prod *= 1.0L - p[i];
      }
    }
    e.value[k] += prod;
    e.magnitude[k] += std::fabs(prod);
  }
  return e;
}

// Sector mixture by enumerating the 2^nsec states of the two-point sector factors, each
// of probability 2^-nsec: pa[i] / pb[i] is name i's probability when its sector's factor
// takes its first / second value; sector[i] is 0-based.
inline Exact enumerate_sectors(const std::vector<long double>& pa,
                               const std::vector<long double>& pb,
                               const std::vector<int>& sector, int nsec) {
  const std::size_t n = pa.size();
  Exact e{std::vector<long double>(n + 1, 0.0L), std::vector<long double>(n + 1, 0.0L)};
  const long double weight = std::ldexp(1.0L, -nsec);
  for (std::uint64_t state = 0; state < (std::uint64_t{1} << nsec); ++state) {
    std::vector<long double> p(n);
    for (std::size_t i = 0; i < n; ++i) p[i] = (state >> sector[i] & 1) ? pb[i] : pa[i];
    const Exact part = enumerate(p);
    for (std::size_t k = 0; k <= n; ++k) {
      e.value[k] += weight * part.value[k];
      e.magnitude[k] += weight * part.magnitude[k];
    }
  }
  return e;
}

// ---- Transcriptions of the defined steps ----

inline std::int32_t to_int32(double v) {
  // What the x86 conversion gives for NaN and out-of-range values.
  if (std::isnan(v) || v >= 2147483648.0 || v <= -2147483649.0) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// The band limit L of the recursion.
inline std::uint32_t band(const double* p, std::uint32_t n) {
  double s = 0.0;
  for (std::uint32_t i = 0; i < n; ++i) s = s + p[i];
  const std::int32_t k = to_int32((s + 8.0) + 8.0 * std::sqrt(s));
  return static_cast<std::uint32_t>(k) <= n ? static_cast<std::uint32_t>(k) : n;
}

inline void cond_loss(const double* p, double* dist, std::uint32_t n) {
  const std::uint32_t l = band(p, n);
  dist[0] = 1.0;
  for (std::uint32_t j = 0; j < n; ++j) {
    const double q = p[j];
    dist[j + 1] = 0.0;
    const std::uint32_t top = l < j + 1 ? l : j + 1;
    for (std::uint32_t k = top; k >= 1; --k) dist[k] = (1 - q) * dist[k] + q * dist[k - 1];
    dist[0] = (1 - q) * dist[0];
  }
}

inline std::vector<double> factor(const std::vector<double>& a, const std::vector<double>& w,
                                  double x) {
  const std::uint32_t n = static_cast<std::uint32_t>(w.size());
  std::vector<double> p(n), dist(n + 1);
  for (std::uint32_t i = 0; i < n; ++i) p[i] = 1 - w[i] * std::exp((-x) * a[i]);
  cond_loss(p.data(), dist.data(), n);
  return dist;
}

inline std::vector<double> sector(const std::vector<double>& a, const std::vector<double>& w,
                                  double x, const std::vector<double>& sec,
                                  const std::vector<double>& c, const std::vector<double>& ya,
                                  const std::vector<double>& yb) {
  const std::uint32_t n = static_cast<std::uint32_t>(w.size());
  const std::uint32_t nsec = static_cast<std::uint32_t>(ya.size());
  std::vector<double> dist(n + 1, 0.0), pa(n), pb(n), ta(n + 1), tb(n + 1);
  dist[0] = 1.0;
  if (nsec == 0) return dist;
  for (std::uint32_t i = 0; i < n; ++i) {
    const int s = static_cast<int>(sec[i]) - 1;
    pa[i] = 1 - w[i] * std::exp((-x) * a[i] - ya[s] * c[i]);
    pb[i] = 1 - w[i] * std::exp((-x) * a[i] - yb[s] * c[i]);
  }
  auto group = [](const double* p, double* d, std::uint32_t count, std::uint32_t offset) {
    for (std::uint32_t i = 0; i < count; ++i) {
      const double q = p[i];
      for (std::uint32_t k = offset + i + 1; k >= 1; --k)
        d[k] = d[k] * (1 - q) + d[k - 1] * q;
      d[0] = d[0] * (1 - q);
    }
  };
  std::uint32_t start = 0;
  for (std::uint32_t g = 1; g <= nsec; ++g) {
    ta = dist;
    tb = dist;
    const std::uint32_t begin = start;
    std::uint32_t count = 0;
    while (start < n && sec[start] <= g) {
      ++start;
      ++count;
    }
    group(pa.data() + begin, ta.data(), count, begin);
    group(pb.data() + begin, tb.data(), count, begin);
    for (std::uint32_t k = 0; k <= n; ++k) dist[k] = (ta[k] + tb[k]) / 2.0;
  }
  return dist;
}

// The names' default probabilities at factor value t, p_k = 1 - w_k S(a_k t), with the
// survival S(y) = exp(-y) taken from its series below y = 0.1 (in full accuracy, the
// exponential throughout). The benchmarks' scalar floor of the mixed distribution calls
// this too.
inline void mixed_default_probabilities(double t, const double* a, const double* w,
                                        std::uint32_t n, double* p, bool full = false) {
  for (std::uint32_t k = 0; k < n; ++k) {
    const double y = t * a[k];
    double s;
    if (y < 0.1 && !full) {
      const double y2 = y * y, y3 = y * y2, y4 = y * y3;
      s = ((1 - y) + y2 * 0.5) + y3 / (-6) + y4 / 24;
    } else {
      s = std::exp(a[k] * (-t));
    }
    p[k] = 1 - w[k] * s;
  }
}

inline std::vector<double> mixed(const std::vector<double>& a, const std::vector<double>& w,
                                 const std::vector<double>& b, const std::vector<double>& dens,
                                 std::uint32_t npts, bool full = false) {
  const std::uint32_t n = static_cast<std::uint32_t>(w.size());
  const std::uint32_t g = static_cast<std::uint32_t>(b.size());
  std::vector<double> z(npts, 0.0), om(npts, 0.0), p(n, 0.0), cond(n + 1, 0.0),
      dist(n + 1, 0.0);
  const double s3 = 0.7745966692414834;
  switch (npts) {
    case 2: z = {-0.5773502691896258, 0.5773502691896258}; om = {1, 1}; break;
    case 3: z = {-s3, 0, s3}; om = {5.0 / 9, 8.0 / 9, 5.0 / 9}; break;
    case 4:
      z = {-0.8611363115940525, -0.33998104358485626, 0.33998104358485626, 0.8611363115940525};
      om = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461, 0.3478548451374538};
      break;
    case 5:
      z = {-0.906179845938664, -0.538469310105683, 0, 0.538469310105683, 0.906179845938664};
      om = {0.23692688505618908, 0.47862867049936647, 128.0 / 225, 0.47862867049936647,
            0.23692688505618908};
      break;
    default: break;
  }
  for (std::uint32_t i = 0; i < npts; ++i) {
    for (std::uint32_t j = 0; j + 1 < g; ++j) {
      const double t = b[j] + ((z[i] + 1) * 0.5) * (b[j + 1] - b[j]);
      mixed_default_probabilities(t, a.data(), w.data(), n, p.data(), full);
      cond_loss(p.data(), cond.data(), n);
      const double f = ((om[i] * 0.5) * (b[j + 1] - b[j])) * dens[i + npts * j];
      for (std::uint32_t k = 0; k <= n; ++k) dist[k] = f * cond[k] + dist[k];
    }
  }
  double total = 0.0;
  for (std::uint32_t k = 0; k <= n; ++k) total = total + dist[k];
  for (std::uint32_t k = 0; k <= n; ++k) dist[k] = dist[k] / total;
  return dist;
}

}  // namespace ref
