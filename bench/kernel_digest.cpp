// Prints digests of every kernel's output bits over large fixed-seed random inputs, one
// line per kernel. Run before and after a change meant to leave results as they are:
// the value digests must match exactly. The value digest takes every NaN as one value;
// the raw digest also hashes the sign and payload of NaNs, which IEEE arithmetic leaves
// to the operand order the compiler happens to choose for a commutative operation.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "transforms/cirjump_cf.h"
#include "transforms/cirjump_mgf.h"

namespace {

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
  for (auto [name, k] : {std::pair{"cirjump_cf_c", &cirjump_cf_c},
                         std::pair{"cirjump_logcf_c", &cirjump_logcf_c}}) {
    Digest d;
    std::vector<double> re(n), im(n);
    for (const P& p : sets) {
      for (std::size_t i = 0; i < n; ++i)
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
  cirjump_quarterly_c(x0.data(), start.data(), kappa.data(), theta.data(), sigma.data(), l.data(),
                      mu.data(), out.data(), std::int32_t(m), ncols, u.data());
  d.add_all(out);
  print("cirjump_quarterly_c", d);
  Digest e;
  cirjump_timed_c(x0.data(), times.data(), kappa.data(), theta.data(), sigma.data(), l.data(),
                  mu.data(), out.data(), u.data(), std::int32_t(m), ncols);
  e.add_all(out);
  print("cirjump_timed_c", e);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  auto want = [&](const char* group) { return only.empty() || only == group; };
  if (want("transforms")) complex_transforms();
  if (want("transforms")) grid_transforms();
  return 0;
}
