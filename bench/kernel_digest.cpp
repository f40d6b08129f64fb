// Prints digests of every kernel's output bits over large fixed-seed random inputs, one
// line per kernel. Run before and after a change meant to leave results as they are:
// the value digests must match exactly. The value digest takes every NaN as one value;
// the raw digest also hashes the sign and payload of NaNs, which IEEE arithmetic leaves
// to the operand order the compiler happens to choose for a commutative operation.
//
// kernel_digest [GROUP] [--workers N]: with N (1 by default, 0 one per hardware thread)
// the kernels that can share out their work run through their parallel entries with up
// to N workers; the digests must not change.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "transforms/cirjump_cf.h"
#include "transforms/cirjump_cf_vector.h"
#include "transforms/cirjump_quarterly.h"
#include "transforms/cirjump_timed.h"
#include "transforms/grid_exp.h"
#include "transforms/gridded_cf.h"
#include "distributions/banded_default_pmf.h"
#include "distributions/factor_default_pmf.h"
#include "distributions/quadrature_default_pmf.h"
#include "distributions/sector_default_pmf.h"
#include "utilities/active_bounds.h"
#include "utilities/density_tidy.h"
#include "utilities/grid_bin_index.h"
#include "utilities/grid_poly3.h"
#include "utilities/ordered_find.h"
#include "utilities/ordered_merge.h"
#include "utilities/preceding_index.h"
#include "utilities/ranks_in_sample.h"
#include "utilities/running_peak.h"
#include <algorithm>

namespace {

unsigned workers = 1;

struct Digest {
  std::uint64_t h = 1469598103934665603ull, raw = 1469598103934665603ull;
  std::size_t n = 0, nans = 0;
  static std::uint64_t mix(std::uint64_t h, std::uint64_t b) {
    for (int i = 0; i < 8; ++i) h = (h ^ ((b >> (8 * i)) & 0xff)) * 1099511628211ull;
    return h;
  }
  void add(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    raw = mix(raw, b);
    if (std::isnan(x)) b = 0x7ff8000000000000ull, ++nans;
    h = mix(h, b);
    ++n;
  }
  template <typename T>
  void add_all(const std::vector<T>& v) {
    for (T x : v) add(double(x));
  }
};

void print(const char* name, const Digest& d) {
  std::printf("%-24s values %016llx  raw %016llx  over %zu values, %zu NaN\n", name,
              (unsigned long long)d.h, (unsigned long long)d.raw, d.n, d.nans);
}

// Wide-ranging doubles: uniform, log-uniform of either sign, and special values.
std::vector<double> wide(std::size_t n, double scale, std::uint64_t seed) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> uni(-scale, scale), ex(-20.0, 3.0);
  const double specials[] = {0.0, -0.0, 1e-10, -1e-10, 1e-300, -1e-300,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(), 1.0, -1.0};
  std::vector<double> v(n);
  for (std::size_t i = 0; i < n; ++i) {
    switch (g() % 8) {
      case 0: v[i] = specials[g() % (sizeof specials / sizeof *specials)]; break;
      case 1: case 2: v[i] = (g() & 1 ? 1 : -1) * std::pow(10.0, ex(g)) * scale; break;
      default: v[i] = uni(g);
    }
  }
  return v;
}

void complex_transforms() {
  const std::size_t n = 1000000;
  const std::vector<double> ure = wide(n, 50.0, 1), uim = wide(n, 500.0, 2);
  struct P { double x0, kappa, theta, sigma, l, mu, T; };
  const P sets[] = {{0.02, 0.5, 0.03, 0.12, 0.2, 0.015, 5.0},
                    {0.1, 2.0, 0.05, 0.4, 0.0, 0.0, 1.0},
                    {0.001, 0.05, 0.2, 1e-3, 1.5, 0.3, 30.0},
                    {0.02, 0.5, 0.03, 0.0, 0.2, 0.015, 0.0}};
  for (auto [name, k, vec] : {std::tuple{"cirjump_cf_c", &cirjump_cf, &cirjump_cf_vector},
                              std::tuple{"cirjump_logcf_c", &cirjump_logcf,
                                         &cirjump_logcf_vector}}) {
    Digest d;
    std::vector<double> re(n), im(n);
    for (const P& p : sets) {
      // The element loop of the deliverables, which answers the near-origin band itself;
      // the digest covers the kernel there too, so those elements are put back.
      vec({re.data(), 1}, {im.data(), 1}, {ure.data(), 1}, {uim.data(), 1}, &p.x0, &p.kappa,
          &p.theta, &p.sigma, &p.l, &p.mu, &p.T, std::uint32_t(n), Accuracy::defined, workers);
      for (std::size_t i = 0; i < n; ++i)
        if (cirjump_near_origin(ure[i], uim[i]))
          k(&re[i], &im[i], &ure[i], &uim[i], &p.x0, &p.kappa, &p.theta, &p.sigma, &p.l, &p.mu,
            &p.T);
      d.add_all(re);
      d.add_all(im);
    }
    print(name, d);
  }
}

// Names with wide-ranging parameters, some out of the data model's usual range (negative
// or NaN sigma, u in the small band, u = 0), each on quarterly grids and at given times.
void grid_transforms() {
  const std::size_t m = 20000;
  const std::int32_t ncols = 41;
  std::mt19937_64 g(5);
  std::uniform_real_distribution<double> U(0.0, 1.0);
  std::vector<double> x0(m), kappa(m), theta(m), sigma(m), l(m), mu(m), u(m), start(m);
  const std::vector<double> special = wide(m, 1.0, 6);
  for (std::size_t i = 0; i < m; ++i) {
    x0[i] = 0.1 * U(g);
    kappa[i] = 2.0 * U(g);
    theta[i] = 0.1 * U(g);
    sigma[i] = i % 17 == 0 ? special[i] : 0.5 * U(g);
    l[i] = U(g);
    mu[i] = 0.1 * U(g);
    u[i] = i % 13 == 0 ? special[i] * 1e-9 : -5.0 + 6.0 * U(g);
    start[i] = 0.25 * U(g);
    if (i % 29 == 0) u[i] = 0.0;
  }
  const std::vector<double> times = wide(m * std::size_t(ncols), 10.0, 7);
  std::vector<double> out(m * std::size_t(ncols));
  Digest d;
  cirjump_quarterly_parallel(x0.data(), start.data(), kappa.data(), theta.data(), sigma.data(),
                             l.data(), mu.data(), out.data(), std::int32_t(m), ncols, u.data(),
                             Accuracy::defined, workers);
  d.add_all(out);
  print("cirjump_quarterly_c", d);
  Digest e;
  cirjump_timed_parallel(x0.data(), times.data(), kappa.data(), theta.data(), sigma.data(),
                         l.data(), mu.data(), out.data(), u.data(), std::int32_t(m), ncols,
                         Accuracy::defined, workers);
  e.add_all(out);
  print("cirjump_timed_c", e);
}

// Sorted vectors with repeats, values within and just outside the tolerances of each
// other, and (in some rounds) a NaN or infinities.
std::vector<double> sorted_wide(std::size_t n, std::uint64_t seed, int round) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> U(0.0, 1.0);
  std::vector<double> v(n);
  for (auto& x : v) x = std::floor(U(g) * double(n) / 4) * 4.0 / double(n);  // repeats
  std::sort(v.begin(), v.end());
  const double offs[] = {0.0, 5e-11, -5e-11, 1e-10, 2e-10, 3e-11, -3e-11, 1e-11};
  for (std::size_t i = 0; i < n; ++i)
    if (g() % 3 == 0) v[i] += offs[g() % 8];
  // Round 0 stays sorted with its near-ties; the others are nearly sorted.
  if (round == 0) std::sort(v.begin(), v.end());
  if (round == 1 && n > 10) v[n / 2] = std::numeric_limits<double>::quiet_NaN();
  if (round == 2 && n > 10) v.front() = -std::numeric_limits<double>::infinity(), v.back() = 1e300;
  if (round == 3) {
    std::sort(v.begin(), v.end());
    if (n > 2) v.front() = -std::numeric_limits<double>::infinity(), v.back() = 1.0 / 0.0;
  }
  return v;
}

void utilities() {
  Digest bin, poly, find, merge, prec, peak, bounds, rank, tidy, gexp;
  for (int round = 0; round < 4; ++round)
    for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(7),
                          std::size_t(100), std::size_t(1000), std::size_t(300000)}) {
      const auto a = sorted_wide(n, 100 + n + round, round);
      const auto b = sorted_wide(n + n / 3, 200 + n + round, round);
      std::vector<double> o1(n + 1), o2(n + 1);
      if (n > 0) {
        ordered_find(o1.data(), o2.data(), a.data(), b.data(), double(n), double(b.size()));
        find.add_all(o1), find.add_all(o2);
        std::vector<double> mbuf(n + b.size() + 1);
        std::uint32_t k = 0;
        ordered_merge(mbuf.data(), &k, a.data(), b.data(), std::uint32_t(n),
                      std::uint32_t(b.size()));
        mbuf.resize(k);
        merge.add_all(mbuf);
        merge.add(double(k));
        preceding_index(o1.data(), b.data(), a.data(), std::uint32_t(b.size()), std::uint32_t(n));
        prec.add_all(o1);
        ranks_in_sample(b.data(), a.data(), o1.data(), double(b.size()), double(n));
        rank.add_all(o1);
        for (double lo : {-1.0, 0.0, 0.25, 0.5 + 5e-11, 2.0})
          for (double hi : {-1.0, 0.3, 0.75 - 5e-11, 3.0}) {
            double first = 0.0, last = 0.0;
            active_bounds(a.data(), &lo, &hi, &first, &last, std::uint32_t(n));
            bounds.add(first), bounds.add(last);
          }
        std::vector<double> y = wide(n, 1.0, 300 + n + round), pk(n);
        const double step = 0.01;
        density_tidy(y.data(), &step, std::uint32_t(n));
        tidy.add_all(y);
        for (std::uint32_t rows : {1u, 3u, 7u}) {
          const auto x = wide(n * rows, 1.0, 400 + n + rows);
          pk.resize(x.size());
          running_peak(x.data(), pk.data(), rows, std::uint32_t(n));
          peak.add_all(pk);
        }
      }
      // Grid passes: count points over the breaks b, steps of both signs and NaN.
      for (double h : {1.0 / double(n + 1), 0.7 / double(n + 1), -0.01, 0.0,
                       std::numeric_limits<double>::quiet_NaN()}) {
        const std::int32_t count = std::int32_t(n);
        std::vector<std::int32_t> idx(n + 1);
        grid_bin_index(idx.data(), &h, b.data(), count, std::uint32_t(b.size()));
        bin.add_all(idx);
        if (b.size() >= 2) {
          const auto coefs = wide(4 * (b.size() - 1), 2.0, 500 + n);
          std::vector<double> v(n + 1), w(n + 1);
          grid_poly3_curve(&h, v.data(), b.data(), coefs.data(), idx.data(), count,
                           std::int32_t(b.size()), workers);
          bin.add_all(idx);
          poly.add_all(v);
          grid_exp(o1.data(), o2.data(), v.data(), a.data(), count);
          gexp.add_all(o1), gexp.add_all(o2);
          // gridded_cf_c's kernel over the same curve twice (its breaks and values), with
          // the values as the exponent's real part and a's as the grid exponential's
          // imaginary part: the same calls, so it must give grid_exp's bits above.
          if (count > 0) {
            std::vector<double> zr(n), zi(n), values(gridded_cf_scratch(count));
            std::vector<std::int32_t> pieces(gridded_cf_scratch(count));
            gridded_cf(zr.data(), zi.data(), 1, &h, b.data(), coefs.data(), b.data(),
                       coefs.data(), count, std::uint32_t(b.size()), values.data(),
                       pieces.data(), workers);
            // The scratch holds R then I, and the index vectors of both curves.
            const double* rr = values.data();
            const double* ri = rr + n;
            const std::int32_t* i1 = pieces.data();
            const std::int32_t* i2 = i1 + n;
            bool same = std::memcmp(rr, v.data(), n * sizeof(double)) == 0 &&
                        std::memcmp(ri, v.data(), n * sizeof(double)) == 0 &&
                        std::memcmp(i1, idx.data(), n * sizeof(std::int32_t)) == 0 &&
                        std::memcmp(i2, idx.data(), n * sizeof(std::int32_t)) == 0;
            std::vector<double> e1(n), e2(n);
            grid_exp(e1.data(), e2.data(), rr, ri, count);
            same = same && std::memcmp(e1.data(), zr.data(), n * sizeof(double)) == 0 &&
                   std::memcmp(e2.data(), zi.data(), n * sizeof(double)) == 0;
            if (!same) std::printf("gridded_cf differs from its steps at n = %zu\n", n);
          }
        }
      }
    }
  print("grid_bin_index_c2", bin);
  print("grid_poly3_c2", poly);
  print("grid_exp", gexp);
  print("ordered_find_c", find);
  print("ordered_merge_c", merge);
  print("preceding_index_c", prec);
  print("running_peak_c", peak);
  print("active_bounds_c", bounds);
  print("rank_positions", rank);
  print("density_tidy_c", tidy);
}

void distributions() {
  Digest cond, factor, sector, mixed;
  std::mt19937_64 g(77);
  std::uniform_real_distribution<double> U(0.0, 1.0);
  for (std::uint32_t n : {0u, 1u, 2u, 30u, 125u, 1000u, 2500u})
    for (int round = 0; round < 4; ++round) {
      const double scale = round == 0 ? 0.02 : round == 1 ? 0.3 : round == 2 ? 1.0 : 1.5;
      std::vector<double> p(n), a(n), w(n), c(n), sec(n), dist(n + 1), s1(n + 1), s2(n + 1),
          s3(n + 1), s4(n + 1);
      for (std::uint32_t i = 0; i < n; ++i) {
        p[i] = scale * U(g);
        if (round == 3 && i % 97 == 0) p[i] = -0.1;
        if (round == 3 && n > 100 && i == n - 40) p[i] = std::numeric_limits<double>::quiet_NaN();
        a[i] = 0.05 * U(g);
        w[i] = 1.0 - scale * 0.05 * U(g);
        c[i] = 0.3 * U(g);
        sec[i] = double(1 + i * 7 / (n ? n : 1));
      }
      banded_default_pmf(p.data(), dist.data(), n);
      cond.add_all(dist);
      for (double x : {0.0, 1.0, 3.0, -1.0}) {
        factor_default_pmf(dist.data(), a.data(), w.data(), &x, n, s1.data());
        factor.add_all(dist);
        const double ya[] = {-1, -0.5, 0, 0.5, 1, 2, 3}, yb[] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
        std::vector<std::uint32_t> index(n);
        sector_indices(sec.data(), n, 7, index.data());
        sector_default_pmf(dist.data(), a.data(), w.data(), &x, n, n ? 7 : 0, index.data(),
                           c.data(), ya, yb, s1.data(), s2.data(), s3.data(), s4.data());
        sector.add_all(dist);
      }
      for (std::uint32_t npts : {1u, 2u, 3u, 4u, 5u}) {
        std::vector<double> breaks(21), dens(npts * 20);
        for (int j = 0; j < 21; ++j) breaks[j] = -1.0 + 0.5 * j;
        for (auto& d : dens) d = U(g);
        std::fill(dist.begin(), dist.end(), 0.0);
        const unsigned wk = quadrature_default_pmf_workers(workers, n, 21, npts);
        std::vector<double> scratch(quadrature_default_pmf_scratch(n, 21, npts, wk));
        quadrature_default_pmf_parallel(dist.data(), a.data(), w.data(), breaks.data(), dens.data(),
                                        n, 21, npts, scratch.data(), Accuracy::defined, wk);
        mixed.add_all(dist);
      }
    }
  print("banded_default_pmf", cond);
  print("factor_default_pmf_c2", factor);
  print("sector_default_pmf_c", sector);
  print("mixed_default_pmf3", mixed);
}

}  // namespace

int main(int argc, char** argv) {
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--workers") == 0 && i + 1 < argc)
      workers = unsigned(std::strtoul(argv[++i], nullptr, 10));
    else
      only = argv[i];
  }
  auto want = [&](const char* group) { return only.empty() || only == group; };
  if (want("transforms")) complex_transforms();
  if (want("transforms")) grid_transforms();
  if (want("distributions")) distributions();
  if (want("utilities")) utilities();
  return 0;
}
