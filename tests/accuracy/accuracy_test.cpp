// How close each function comes to the exact mathematics, over a fixed table of regions
// per function: every region's relative errors against a quadruple-precision reference
// are summarised (median, 99th percentile, maximum) and the maximum must stay within the
// region's documented bound, which carries a margin over what was measured. A change
// that costs accuracy somewhere fails here even when it keeps every other test green.
// The numbers in docs/accuracy.md are this program's output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "distributions/factor_default_pmf.h"
#include "distributions/quadrature_default_pmf.h"
#include "distributions/sector_default_pmf.h"
#include "tests/accuracy/quad_reference.h"
#include "transforms/cirjump_cf.h"
#include "transforms/cirjump_quarterly.h"
#include "transforms/cirjump_timed.h"
#include "transforms/complex_ops.h"
#include "transforms/grid_exp.h"
#include "utilities/density_tidy.h"
#include "utilities/grid_bin_index.h"
#include "utilities/grid_poly3.h"

namespace {

using qref::cplx;
using qref::mk;
using qref::Model;
using qref::real;
using Vec = std::vector<double>;

struct Region {
  std::string name;
  double bound;  // on the maximum
  Vec err;
  std::string limit;  // what sets the error there
};

double quantile(Vec v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(q * (v.size() - 1) + 0.5))];
}

// Prints the function's table and checks each region's bound.
void check(const char* function, const std::vector<Region>& table) {
  std::printf("\n%s\n  %-44s %6s %9s %9s %9s %9s\n", function, "region", "points", "median",
              "p99", "max", "bound");
  for (const Region& r : table) {
    const double mx = r.err.empty() ? 0 : *std::max_element(r.err.begin(), r.err.end());
    std::printf("  %-44s %6zu %9.1e %9.1e %9.1e %9.2g  %s\n", r.name.c_str(), r.err.size(),
                quantile(r.err, 0.5), quantile(r.err, 0.99), mx, r.bound, r.limit.c_str());
    EXPECT_FALSE(r.err.empty()) << function << ": " << r.name;
    for (double e : r.err) EXPECT_FALSE(std::isnan(e)) << function << ": " << r.name;
    EXPECT_LE(mx, r.bound) << function << ": " << r.name;
  }
}

double log_uniform(std::mt19937_64& g, double lo, double hi) {
  return std::exp(std::uniform_real_distribution<double>(std::log(lo), std::log(hi))(g));
}
double uniform(std::mt19937_64& g, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(g);
}

// Realistic parameters: x0 0.001-0.2, kappa 0.05-3, theta 0.001-0.1, sigma 0.01-0.5,
// l 0-2, mu 0-0.3, T 0.25-30.
Model draw(std::mt19937_64& g) {
  return {log_uniform(g, 1e-3, 0.2), log_uniform(g, 0.05, 3), log_uniform(g, 1e-3, 0.1),
          log_uniform(g, 0.01, 0.5), uniform(g, 0, 2),       uniform(g, 0, 0.3),
          log_uniform(g, 0.25, 30)};
}

cplx psi_kernel(void (*k)(double*, double*, const double*, const double*, const double*,
                          const double*, const double*, const double*, const double*,
                          const double*, const double*),
                double ure, double uim, const Model& p) {
  double re, im;
  k(&re, &im, &ure, &uim, &p.x0, &p.kappa, &p.theta, &p.sigma, &p.l, &p.mu, &p.T);
  return mk(re, im);
}

double rel(cplx got, cplx want) { return double(cabsq(got - want) / cabsq(want)); }

// The reference itself: against the CIR bond formula at l = 0 and against the Taylor-series
// integration of the Riccati equations, over real, imaginary and general arguments, the
// phase band and sigma = 0. Its own error must be far below what is measured with it.
TEST(Accuracy, ReferenceMatchesClosedFormsAndRiccatiIntegration) {
  std::mt19937_64 g(11);
  for (int i = 0; i < 20; ++i) {
    Model p = draw(g);
    p.l = 0;
    const real bond = qref::cir_bond(p), ours = qref::re(cexpq(qref::psi(mk(-1), p)));
    EXPECT_LT(double(fabsq(ours / bond - 1)), 1e-28) << "bond, T = " << p.T;
  }
  struct Point {
    double ure, uim;
    Model p;
  };
  const Point points[] = {
      {-1, 0, {0.02, 0.5, 0.03, 0.12, 0.2, 0.015, 5}},
      {0, 20, {0.02, 0.5, 0.03, 0.12, 0.2, 0.015, 5}},
      {-2, -7, {0.1, 2, 0.05, 0.4, 1, 0.3, 2}},
      {0, 1e-8, {0.001, 0.05, 0.05, 0.01, 2, 0.3, 0.25}},  // deep in the phase band
      {0, 3, {0.01, 3, 0.01, 0.01, 2, 0.3, 10}},
      {-0.5, 40, {0.05, 0.3, 0.05, 0.1, 0.5, 0.1, 10}},
      {0, 2, {0.02, 0.5, 0.03, 0, 0.2, 0.05, 3}},  // sigma = 0
      {-5, 0, {0.2, 0.05, 0.1, 0.5, 2, 0.3, 30}},
      {0, 200, {0.05, 0.3, 0.05, 0.5, 1, 0.3, 2}},     // large |u|: logarithms far from 1
      {0, -3, {0.02, 0.5, 0.03, 1e-8, 0.2, 0.05, 3}},  // volatility far below realistic
  };
  for (const Point& q : points) {
    const cplx u = mk(q.ure, q.uim);
    const cplx a = qref::psi(u, q.p), b = qref::psi_ode(u, q.p);
    EXPECT_LT(double(cabsq(a - b) / cabsq(b)), 1e-24) << "u = " << q.ure << " + " << q.uim << "i";
  }
  // Random points of the plane: no branch of a logarithm is crossed on the way to T.
  for (int i = 0; i < 6; ++i) {
    Model p = draw(g);
    p.T = std::min(p.T, 5.0);
    const cplx u = mk(uniform(g, -5, 0), uniform(g, -50, 50));
    const cplx a = qref::psi(u, p), b = qref::psi_ode(u, p);
    EXPECT_LT(double(cabsq(a - b) / cabsq(b)), 1e-24) << "random point " << i;
  }
}

// Sampled (model, argument) pairs for the complex transforms, by region, with each
// function's bound on the region's maximum (the measured maximum with a margin of about 3)
// and what limits the error there. Points where |Phi| is below 1e-250 are dropped: there
// the value is a rounding of zero.
struct TransformPoint {
  double ure, uim;
  Model p;
};
struct TransformRegion {
  std::string name;
  std::vector<TransformPoint> points;
  double cf_bound;
  std::string cf_limit;
  double logcf_bound;
  std::string logcf_limit;
  bool within_unit_disc;  // |Phi| <= 1 is asserted (no rounding of the steps above 1)
};

std::vector<TransformRegion> transform_regions() {
  std::mt19937_64 g(2024);
  std::vector<TransformRegion> r;
  auto add = [&](std::string name, int count, std::function<TransformPoint()> make,
                 double cf_bound, std::string cf_limit, double logcf_bound,
                 std::string logcf_limit, bool disc = false) {
    std::vector<TransformPoint> v;
    while (int(v.size()) < count) v.push_back(make());
    r.push_back({std::move(name), std::move(v), cf_bound, std::move(cf_limit), logcf_bound,
                 std::move(logcf_limit), disc});
  };
  const std::string round = "rounding", round_psi = "rounding, growing with |Psi|",
                    guard = "guard: defined steps kept within 1e-10 in Psi",
                    guard_rel = "guard, against a small |Psi|",
                    cancel_free = "the cancellation-free form (guarded)";
  add("real axis -5 <= u <= -0.02", 600,
      [&] { return TransformPoint{-log_uniform(g, 0.02, 5), 0, draw(g)}; }, 3e-12, round_psi,
      3e-10, "rounding against small |Psi|");
  add("small real |u| 1e-9..1e-4", 300,
      [&] { return TransformPoint{-log_uniform(g, 1e-9, 1e-4), 0, draw(g)}; }, 1e-11, round,
      2e-2, "cancellation in d1 = (g - kappa)/2u");
  add("plane -5 <= Re u <= 0, |Im u| <= 50", 600,
      [&] { return TransformPoint{uniform(g, -5, 0), uniform(g, -50, 50), draw(g)}; }, 1e-10,
      guard, 5e-9, round);
  // On the imaginary axis u = i s, by the phase 2 sigma^2 |s| / kappa^2 of g, both signs.
  const double bands[][2] = {{1, 1e3}, {1e-2, 1}, {1e-4, 1e-2}, {1e-6, 1e-4}, {1e-9, 1e-6}};
  // Below phase 1 the guard takes the elements whose acos angle would cost more than
  // about 1e-10 in Psi; those left keep the defined steps' error below that.
  const double cf_bounds[] = {3e-11, 1e-10, 1e-10, 1e-10, 1e-10};
  const double logcf_bounds[] = {1e-8, 1e-6, 3e-6, 3e-5, 1e-14};
  const char* names[] = {"imag. axis, phase >= 1", "imag. axis, phase 1e-2..1",
                         "imag. axis, phase 1e-4..1e-2", "imag. axis, phase 1e-6..1e-4",
                         "imag. axis, phase 1e-9..1e-6"};
  for (int b = 0; b < 5; ++b)
    add(
        names[b], 600,
        [&, b] {
          for (;;) {
            const Model p = draw(g);
            const double phase = log_uniform(g, bands[b][0], bands[b][1]);
            const double s = phase * p.kappa * p.kappa / (2 * p.sigma * p.sigma);
            if (s >= 1e-9 && s <= 200) return TransformPoint{0, (g() & 1) ? s : -s, p};
          }
        },
        cf_bounds[b], b == 0 ? round_psi : guard, logcf_bounds[b],
        b == 0 ? round : b == 4 ? cancel_free : guard_rel);
  // Volatility far below the realistic range: the guard takes every element (with Im u > 0
  // the steps gave the offset of the square root's reflection for the volatility).
  for (int sign : {-1, 1})
    add(
        std::string("sigma 1e-160..1e-6, imag. axis, Im u ") + (sign < 0 ? "< 0" : "> 0"), 300,
        [&, sign] {
          Model p = draw(g);
          p.sigma = log_uniform(g, 1e-160, 1e-6);
          return TransformPoint{0, sign * log_uniform(g, 1e-3, 200), p};
        },
        1e-13, cancel_free, 3e-15, cancel_free, true);
  add(
      "sigma = 0 or sigma^2 = 0, imag. axis", 400,
      [&] {
        Model p = draw(g);
        p.sigma = (g() & 1) ? 0 : log_uniform(g, 1e-300, 1e-163);
        const double s = log_uniform(g, 1e-9, 200);
        return TransformPoint{0, (g() & 1) ? s : -s, p};
      },
      3e-13, "the sigma = 0 model's closed form", 3e-15, "the sigma = 0 model's closed form",
      true);
  add(
      "sigma = 0, real axis -5..-0.02", 200,
      [&] {
        Model p = draw(g);
        p.sigma = 0;
        return TransformPoint{-log_uniform(g, 0.02, 5), 0, p};
      },
      3e-14, "the sigma = 0 model's closed form", 3e-15, "the sigma = 0 model's closed form");
  return r;
}

TEST(Accuracy, CirjumpCfC) {
  std::vector<Region> table;
  for (const TransformRegion& tr : transform_regions()) {
    Region r{tr.name, tr.cf_bound, {}, tr.cf_limit};
    for (const TransformPoint& q : tr.points) {
      const cplx want = cexpq(qref::psi(mk(q.ure, q.uim), q.p));
      if (cabsq(want) < real(1e-250)) continue;
      const cplx got = psi_kernel(cirjump_cf, q.ure, q.uim, q.p);
      r.err.push_back(rel(got, want));
      if (tr.within_unit_disc) {
        EXPECT_LE(double(cabsq(got)), 1.0) << tr.name << ", u = " << q.uim << "i, sigma = " << q.p.sigma;
      }
    }
    table.push_back(std::move(r));
  }
  check("cirjump_cf_c: |Phi - Phi_ref| / |Phi_ref|", table);
}

TEST(Accuracy, CirjumpLogcfC) {
  std::vector<Region> table;
  for (const TransformRegion& tr : transform_regions()) {
    Region r{tr.name, tr.logcf_bound, {}, tr.logcf_limit};
    for (const TransformPoint& q : tr.points) {
      const cplx want = qref::psi(mk(q.ure, q.uim), q.p);
      if (qref::re(want) < -575) continue;  // as for cirjump_cf_c
      const cplx got = psi_kernel(cirjump_logcf, q.ure, q.uim, q.p);
      r.err.push_back(rel(got, want));
      if (tr.within_unit_disc) {
        EXPECT_LE(double(qref::re(got)), 0.0) << tr.name;
      }
    }
    table.push_back(std::move(r));
  }
  check("cirjump_logcf_c: |Psi - Psi_ref| / |Psi_ref|", table);
}

// Real-argument transforms, by volatility: the reference at the sigma the kernel uses
// (the floor 1e-5 below it), and for sigma = 0 the model without diffusion.
struct MgfCase {
  std::string name;
  double lo, hi;  // sigma range; 0, 0 for sigma = 0
  double bound;
  std::string limit;
};
const MgfCase mgf_cases[] = {
    {"sigma 1e-2..0.5", 1e-2, 0.5, 1.5e-11, "rounding, growing with T"},
    {"sigma 1e-3..1e-2", 1e-3, 1e-2, 3e-10, "eps kappa theta / sigma^2"},
    {"sigma 1e-4..1e-3", 1e-4, 1e-3, 3e-10, "guard: defined steps kept within 1e-10"},
    {"sigma 1e-5..1e-4", 1e-5, 1e-4, 3e-10, "guard: defined steps kept within 1e-10"},
    {"sigma = 0 (taken as 1e-5) vs the model at 0", 0, 0, 1e-6, "the floor 1e-5 itself"},
};

template <typename Eval>
void mgf_table(const char* function, Eval eval) {
  std::mt19937_64 g(77);
  std::vector<Region> table;
  for (const MgfCase& c : mgf_cases) {
    Region r{c.name, c.bound, {}, c.limit};
    for (int name = 0; name < 150; ++name) {
      Model p = draw(g);
      p.sigma = c.hi == 0 ? 0 : log_uniform(g, c.lo, c.hi);
      const double u = -log_uniform(g, 0.02, 5);
      Vec t, v;
      eval(p, u, g, t, v);
      for (std::size_t j = 0; j < t.size(); ++j) {
        Model q = p;
        q.T = t[j];
        const real want = qref::re(cexpq(qref::psi(mk(u), q)));
        if (want < real(1e-250)) continue;
        r.err.push_back(double(fabsq(v[j] / want - 1)));
      }
    }
    table.push_back(std::move(r));
  }
  check(function, table);
}

TEST(Accuracy, CirjumpQuarterlyC) {
  mgf_table("cirjump_quarterly_c: |V / V_ref - 1|", [](const Model& p, double u,
                                                         std::mt19937_64&, Vec& t, Vec& v) {
    const double start = p.T - 0.25 * std::floor(4.0 * p.T);
    const double s0 = start == 0.0 ? 0.25 : start;
    const int ncols = int(std::ceil(4.0 * p.T));
    v.assign(ncols, 0);
    cirjump_quarterly(&p.x0, &s0, &p.kappa, &p.theta, &p.sigma, &p.l, &p.mu, v.data(), 1,
                      ncols, &u, Accuracy::defined);
    for (int j = 0; j < ncols; ++j) t.push_back(s0 + 0.25 * j);
  });
}

TEST(Accuracy, CirjumpTimedC) {
  mgf_table("cirjump_timed_c: |V / V_ref - 1|", [](const Model& p, double u,
                                                     std::mt19937_64& g, Vec& t, Vec& v) {
    for (int j = 0; j < 40; ++j) t.push_back(log_uniform(g, 0.01, 30));
    v.assign(t.size(), 0);
    cirjump_timed(&p.x0, t.data(), &p.kappa, &p.theta, &p.sigma, &p.l, &p.mu, v.data(), &u, 1,
                  int(t.size()), Accuracy::defined);
  });
}

// Piecewise cubics with random coefficients on a uniform grid, evaluated in quadruple
// precision from the same coefficients and breaks.
struct Curve {
  Vec breaks, coefs;  // coefs (n - 1)-by-4, column-major
};
Curve random_curve(std::mt19937_64& g, int n, double len, double scale) {
  Curve c;
  for (int k = 0; k < n; ++k) c.breaks.push_back(len * k / (n - 1));
  c.coefs.resize(4 * (n - 1));
  for (double& x : c.coefs) x = scale * uniform(g, -1, 1);
  return c;
}
real curve_at(const Curve& c, int piece, double x, real* terms) {
  const int m = int(c.breaks.size()) - 1;
  const real d = real(x) - c.breaks[piece];
  real v = 0, abs_sum = 0;
  for (int k = 0; k < 4; ++k) {
    const real term = c.coefs[piece + m * k] * powq(d, 3 - k);
    v += term;
    abs_sum += fabsq(term);
  }
  if (terms) *terms = abs_sum;
  return v;
}

TEST(Accuracy, GridPoly3C2AndGriddedCfC) {
  std::mt19937_64 g(5);
  const double h = 0.01;
  const int count = 2000;
  Region poly{"random cubics, 50 pieces", 1e-15, {}, "Horner rounding"};
  Region small_phase{"|I| <= 1", 1e-15, {}, "exp, cos, sin rounding"};
  Region big_phase{"|R| <= 30, |I| <= 40", 3e-14, {}, "eps |R|, eps |I|"};
  for (int round = 0; round < 20; ++round) {
    const bool big = round % 2 == 1;
    const Curve cr = random_curve(g, 51, count * h, big ? 30 : 1);
    const Curve ci = random_curve(g, 51, count * h, big ? 40 : 1);
    std::vector<std::int32_t> ir(count), ii(count);
    Vec r(count), im(count), zr(count), zi(count);
    const std::int32_t n = 51;
    grid_piece_index(ir.data(), &h, cr.breaks.data(), count, n);
    grid_piece_index(ii.data(), &h, ci.breaks.data(), count, n);
    grid_poly3(&h, r.data(), cr.breaks.data(), cr.coefs.data(), ir.data(), count, n);
    grid_poly3(&h, im.data(), ci.breaks.data(), ci.coefs.data(), ii.data(), count, n);
    grid_exp(zr.data(), zi.data(), r.data(), im.data(), count);
    for (int j = 0; j < count; ++j) {
      const double x = double(j) * h;
      real terms;
      const real vr = curve_at(cr, ir[j] - 1, x, &terms), vi = curve_at(ci, ii[j] - 1, x, nullptr);
      poly.err.push_back(double(fabsq(r[j] - vr) / terms));
      const cplx want = cexpq(mk(vr, vi));
      (big ? big_phase : small_phase).err.push_back(rel(mk(zr[j], zi[j]), want));
    }
  }
  check("grid_poly3_c2: |v - v_ref| / sum of |terms|", {poly});
  check("gridded_cf_c: |z - z_ref| / |z_ref|", {small_phase, big_phase});
}

TEST(Accuracy, DensityTidyC) {
  std::mt19937_64 g(9);
  Region r{"rippled densities, 10..100000 points", 3e-14, {}, "rounding of the sum"};
  for (int round = 0; round < 30; ++round) {
    const std::uint32_t len = std::uint32_t(log_uniform(g, 10, 1e5));
    const double step = 20.0 / len;
    Vec y(len);
    for (std::uint32_t k = 0; k < len; ++k) {
      const double x = -10 + step * k;
      y[k] = std::exp(-x * x / 2) + 1e-4 * uniform(g, -1, 1);
    }
    Vec out = y;
    density_tidy(out.data(), &step, len);
    // The clip and the running minima outward from the first peak move no value: done
    // here exactly, then scaled in quadruple precision.
    Vec t = y;
    for (double& v : t) v = std::max(v, 0.0);
    const std::size_t peak = std::max_element(t.begin(), t.end()) - t.begin();
    for (std::size_t k = peak; k-- > 0;) t[k] = std::min(t[k], t[k + 1]);
    for (std::size_t k = peak + 1; k < len; ++k) t[k] = std::min(t[k], t[k - 1]);
    if (peak == 0 && len > 1) t[0] = std::min(t[0], t[1]);
    real sum = 0;
    for (double v : t) sum += v;
    for (std::uint32_t k = 0; k < len; ++k)
      if (t[k] != 0) r.err.push_back(double(fabsq(out[k] / (t[k] / (sum * step)) - 1)));
  }
  check("density_tidy_c: |y / y_ref - 1|", {r});
}

// Conditional distributions: against the Poisson-binomial distribution with all terms,
// per count with P_ref >= 1e-300 inside the band; and the mass the band drops.
TEST(Accuracy, FactorDefaultPmfC2) {
  std::mt19937_64 g(3);
  struct Case {
    const char* name;
    std::uint32_t n;
    double pmax;
  };
  const Case cases[] = {{"n = 10, p <= 0.3", 10, 0.3},
                        {"n = 100, p <= 0.05", 100, 0.05},
                        {"n = 2000, p <= 0.01", 2000, 0.01},
                        {"n = 2000, p <= 0.1", 2000, 0.1}};
  std::vector<Region> table;
  Region lost{"mass dropped beyond the band, n <= 2000", 5e-15, {}, "band S + 8 + 8 sqrt(S)"};
  for (const Case& c : cases) {
    Region r{c.name, 3e-14, {}, "rounding, growing with n"};
    for (int round = 0; round < 6; ++round) {
      Vec a(c.n), w(c.n), p(c.n), dist(c.n + 1);
      const double x = log_uniform(g, 0.1, 5);
      std::vector<real> pq(c.n);
      for (std::uint32_t i = 0; i < c.n; ++i) {
        a[i] = uniform(g, 0.01, 0.5);
        const double target = uniform(g, 1e-4, c.pmax);
        w[i] = (1 - target) / std::exp(-a[i] * x);
        if (w[i] > 1) w[i] = 1;
        pq[i] = 1 - real(w[i]) * expq(-real(x) * a[i]);
      }
      factor_default_pmf(dist.data(), a.data(), w.data(), &x, c.n, p.data());
      const std::vector<real> want = qref::poisson_binomial(pq);
      real total = 0;
      for (std::uint32_t k = 0; k <= c.n; ++k) {
        if (dist[k] != 0 && want[k] >= real(1e-300)) r.err.push_back(double(fabsq(dist[k] / want[k] - 1)));
        total += dist[k];
      }
      lost.err.push_back(double(fabsq(1 - total)));
    }
    table.push_back(std::move(r));
  }
  table.push_back(std::move(lost));
  check("factor_default_pmf_c2: |P / P_ref - 1| per count", table);
}

TEST(Accuracy, SectorDefaultPmfC) {
  std::mt19937_64 g(4);
  std::vector<Region> table;
  for (std::uint32_t nsec : {1u, 2u, 4u}) {
    for (std::uint32_t n : {20u, 200u}) {
      Region r{"nsec = " + std::to_string(nsec) + ", n = " + std::to_string(n), 3e-14, {},
               "rounding, growing with n"};
      for (int round = 0; round < 3; ++round) {
        Vec a(n), w(n), sector(n), c(n), ya(nsec), yb(nsec), dist(n + 1), pa(n), pb(n),
            ta(n + 1), tb(n + 1);
        const double x = log_uniform(g, 0.1, 3);
        for (std::uint32_t s = 0; s < nsec; ++s) ya[s] = uniform(g, 0, 2), yb[s] = uniform(g, 0, 2);
        for (std::uint32_t i = 0; i < n; ++i) {
          a[i] = uniform(g, 0.01, 0.3);
          c[i] = uniform(g, 0.01, 0.3);
          w[i] = uniform(g, 0.9, 1);
          sector[i] = 1 + (i * nsec) / n;
        }
        std::vector<std::uint32_t> index(n);
        for (std::uint32_t i = 0; i < n; ++i) index[i] = std::uint32_t(sector[i]) - 1;
        sector_default_pmf(dist.data(), a.data(), w.data(), &x, n, nsec, index.data(),
                           c.data(), ya.data(), yb.data(), pa.data(), pb.data(), ta.data(),
                           tb.data());
        // Every combination of the sector factors, each with probability 2^-nsec.
        std::vector<real> want(n + 1, 0);
        for (std::uint32_t mask = 0; mask < (1u << nsec); ++mask) {
          std::vector<real> pq(n);
          for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t s = std::uint32_t(sector[i]) - 1;
            const double y = (mask >> s & 1) ? yb[s] : ya[s];
            pq[i] = 1 - real(w[i]) * expq(-real(x) * a[i] - real(y) * c[i]);
          }
          const std::vector<real> d = qref::poisson_binomial(pq);
          for (std::uint32_t k = 0; k <= n; ++k) want[k] += d[k] / (1u << nsec);
        }
        for (std::uint32_t k = 0; k <= n; ++k)
          if (want[k] >= real(1e-300)) r.err.push_back(double(fabsq(dist[k] / want[k] - 1)));
      }
      table.push_back(std::move(r));
    }
  }
  check("sector_default_pmf_c: |P / P_ref - 1| per count", table);
}

// The unconditional distribution for names with one loading a and their own w under a
// gamma factor: given z = e^(-a x), P(N = k | x) is a polynomial in z, and
// E[z^m] = (1 + a m scale)^(-shape), so P(N = k) is an exact finite sum.
std::vector<real> mixed_reference(const Vec& w, double a, double shape, double scale) {
  const std::size_t n = w.size();
  // c[k][m]: coefficient of s^k z^m in the product over names of (s + w z (1 - s)).
  std::vector<std::vector<real>> c(n + 1, std::vector<real>(n + 1, 0));
  c[0][0] = 1;
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<std::vector<real>> d(n + 1, std::vector<real>(n + 1, 0));
    for (std::size_t k = 0; k <= i; ++k)
      for (std::size_t m = 0; m <= i; ++m) {
        d[k + 1][m] += c[k][m];
        d[k][m + 1] += w[i] * c[k][m];
        d[k + 1][m + 1] -= w[i] * c[k][m];
      }
    c = std::move(d);
  }
  std::vector<real> P(n + 1, 0);
  for (std::size_t k = 0; k <= n; ++k)
    for (std::size_t m = 0; m <= n; ++m) P[k] += c[k][m] * powq(1 + real(a) * m * scale, -real(shape));
  return P;
}

double gamma_pdf(double x, double shape, double scale) {
  if (x <= 0) return 0;
  return std::exp((shape - 1) * std::log(x / scale) - x / scale - std::lgamma(shape)) / scale;
}

// P from mixed_default_pmf3 with the given breaks and rule, the density at the nodes.
Vec mixed(const Vec& w, double a, const Vec& breaks, std::uint32_t npts, double shape,
          double scale, Accuracy accuracy = Accuracy::defined) {
  const double* z;
  const double* omega;
  gauss_legendre_rule(npts, &z, &omega);
  const std::size_t n = w.size();
  Vec dens;
  for (std::size_t j = 0; j + 1 < breaks.size(); ++j)
    for (std::uint32_t i = 0; i < npts; ++i)
      dens.push_back(gamma_pdf(breaks[j] + ((z[i] + 1) * 0.5) * (breaks[j + 1] - breaks[j]),
                               shape, scale));
  // dens is npts-by-intervals column-major: node i of interval j at i + npts j.
  Vec aa(n, a), dist(n + 1, 0), p(n, 0), cond(n + 1, 0);
  quadrature_default_pmf(dist.data(), aa.data(), w.data(), breaks.data(), dens.data(),
                         std::uint32_t(n), std::uint32_t(breaks.size()), npts, p.data(),
                         cond.data(), accuracy);
  return dist;
}

TEST(Accuracy, MixedDefaultPmf3) {
  std::mt19937_64 g(8);
  const std::size_t n = 30;
  Vec w(n);
  for (double& x : w) x = uniform(g, 0.97, 0.999);
  const double a = 0.02, shape = 2, scale = 1.5;  // a x below 0.1 up to x = 5
  const std::vector<real> want = mixed_reference(w, a, shape, scale);
  auto uniform_breaks = [](double xmax, int intervals) {
    Vec b;
    for (int j = 0; j <= intervals; ++j) b.push_back(xmax * j / intervals);
    return b;
  };
  // Relative error per count where P_ref >= 1e-10 (and the total variation, in the name).
  auto errors = [&](const Vec& P, const std::vector<real>& ref, double* tv) {
    Vec e;
    real t = 0;
    for (std::size_t k = 0; k < P.size(); ++k) {
      t += fabsq(P[k] - ref[k]) / 2;
      if (ref[k] >= real(1e-10)) e.push_back(double(fabsq(P[k] / ref[k] - 1)));
    }
    *tv = double(t);
    return e;
  };
  std::vector<Region> table;
  // Below about 1e-6 the error is the fourth-order Taylor polynomial that stands for
  // exp(-y) below y = 0.1 (one-signed: slightly too few defaults); above it, the rule.
  const double rule_bounds[4][3] = {{1, 5e-2, 3e-4}, {5e-1, 1e-3, 1.2e-6},
                                    {1e-1, 1.5e-5, 1.2e-6}, {1e-2, 1.2e-6, 1.2e-6}};
  const int intervals[] = {8, 32, 128};
  for (std::uint32_t npts = 2; npts <= 5; ++npts)
    for (int iv = 0; iv < 3; ++iv) {
      double tv;
      const Vec P = mixed(w, a, uniform_breaks(60, intervals[iv]), npts, shape, scale);
      Region r{std::to_string(npts) + "-point rule x " + std::to_string(intervals[iv]) +
                   " intervals on [0, 60]",
               rule_bounds[npts - 2][iv], errors(P, want, &tv), ""};
      const double mx = *std::max_element(r.err.begin(), r.err.end());
      char buf[64];
      std::snprintf(buf, sizeof buf, "TV %.1e; %s", tv,
                    mx > 1e-6 ? "the rule" : "Taylor polynomial for exp(-y)");
      r.limit = buf;
      table.push_back(std::move(r));
    }
  {
    double tv;
    const Vec P = mixed(w, a, uniform_breaks(10, 64), 5, shape, scale);
    Region r{"grid cut at 10 (tail mass 1.5e-2)", 2, errors(P, want, &tv), ""};
    char buf[64];
    std::snprintf(buf, sizeof buf, "TV %.1e; the missing tail", tv);
    r.limit = buf;
    table.push_back(std::move(r));
  }
  {
    // A density singular at 0 (shape 0.5): uniform breaks against breaks graded as
    // x_max (j / G)^8.
    const std::vector<real> want_half = mixed_reference(w, a, 0.5, scale);
    Vec graded;
    for (int j = 0; j <= 64; ++j) graded.push_back(80 * std::pow(j / 64.0, 8));
    double tv;
    const Vec Pu = mixed(w, a, uniform_breaks(80, 64), 5, 0.5, scale);
    Region ru{"shape 0.5, 5-point x 64 uniform on [0, 80]", 1e-1, errors(Pu, want_half, &tv), ""};
    char buf[64];
    std::snprintf(buf, sizeof buf, "TV %.1e; singular density", tv);
    ru.limit = buf;
    table.push_back(std::move(ru));
    const Vec Pg = mixed(w, a, graded, 5, 0.5, scale);
    Region rg{"shape 0.5, 5-point x 64 graded (j/G)^8", 1.5e-6, errors(Pg, want_half, &tv), ""};
    std::snprintf(buf, sizeof buf, "TV %.1e; Taylor polynomial", tv);
    rg.limit = buf;
    table.push_back(std::move(rg));
  }
  // Full accuracy takes exp(-y) itself: the Taylor floor is gone, and what is left is the
  // rule, the grid and, at the largest counts, the band of banded_default_pmf (each node drops
  // the counts beyond its band: below 1e-15 of the mass, but a relative error growing
  // from 1e-13 at count 15 to 6e-8 at count 23, where P_ref is 4e-10). The total
  // variation shows the floor: rounding with 5 points and 128 intervals.
  std::vector<Region> full;
  const double full_bounds[4][3] = {{1, 5e-2, 3e-4}, {5e-1, 1e-3, 3e-7},
                                    {1e-1, 1.5e-5, 2e-7}, {1e-2, 2e-7, 2e-7}};
  const double full_tv_bounds[4] = {5e-5, 1e-7, 1e-10, 1e-13};
  for (std::uint32_t npts = 2; npts <= 5; ++npts)
    for (int iv = 0; iv < 3; ++iv) {
      double tv;
      const Vec P = mixed(w, a, uniform_breaks(60, intervals[iv]), npts, shape, scale,
                          Accuracy::full);
      const std::string grid = std::to_string(npts) + "-point rule x " +
                               std::to_string(intervals[iv]) + " intervals on [0, 60]";
      Region r{grid, full_bounds[npts - 2][iv], errors(P, want, &tv), ""};
      char buf[80];
      std::snprintf(buf, sizeof buf, "TV %.1e; %s", tv,
                    tv > 1e-9 ? "the rule"
                              : "the band of banded_default_pmf at the largest counts");
      r.limit = buf;
      full.push_back(std::move(r));
      if (iv == 2)
        full.push_back(Region{"total variation, " + std::to_string(npts) + "-point x 128",
                              full_tv_bounds[npts - 2], {tv},
                              tv > 1e-13 ? "the rule" : "rounding"});
    }
  {
    const std::vector<real> want_half = mixed_reference(w, a, 0.5, scale);
    Vec graded;
    for (int j = 0; j <= 64; ++j) graded.push_back(80 * std::pow(j / 64.0, 8));
    double tv;
    const Vec Pg = mixed(w, a, graded, 5, 0.5, scale, Accuracy::full);
    Region rg{"shape 0.5, 5-point x 64 graded (j/G)^8", 1.5e-6, errors(Pg, want_half, &tv), ""};
    char buf[64];
    std::snprintf(buf, sizeof buf, "TV %.1e; singular density", tv);
    rg.limit = buf;
    full.push_back(std::move(rg));
  }
  {
    // The interval guidance on a portfolio whose loadings add up to far more than the
    // inverse of the factor's spread: 30 names of loading 1 (sum 30) under a gamma factor
    // of mean 1 and standard deviation 0.71. The conditional distribution varies on the
    // scale 1 / sum(a), so intervals of one standard deviation are far off, and those of
    // 2 / sum(a) (defined) or 1 / (2 sum(a)) (full accuracy) reach the floor.
    const double a30 = 1, shape30 = 2, scale30 = 0.5, sd = 0.5 * std::sqrt(2.0);
    const std::vector<real> want30 = mixed_reference(w, a30, shape30, scale30);
    struct Grid {
      const char* name;
      double width;
      Accuracy accuracy;
      double bound;
    };
    const Grid grids[] = {
        {"sum a = 30, 5-point x sd", sd, Accuracy::defined, 0.5},
        {"sum a = 30, 5-point x 2 / sum a", 2.0 / 30, Accuracy::defined, 5e-7},
        {"sum a = 30, 5-point x 2 / sum a", 2.0 / 30, Accuracy::full, 1e-7},
        {"sum a = 30, 5-point x 1 / (2 sum a)", 0.5 / 30, Accuracy::full, 1e-13},
    };
    for (const Grid& gr : grids) {
      const int count = int(std::ceil(20 / gr.width));
      double tv;
      const Vec P = mixed(w, a30, uniform_breaks(count * gr.width, count), 5, shape30, scale30,
                          gr.accuracy);
      Region r{gr.name, gr.bound, errors(P, want30, &tv), ""};
      const double mx = *std::max_element(r.err.begin(), r.err.end());
      char buf[80];
      std::snprintf(buf, sizeof buf, "TV %.1e; %s", tv,
                    mx > 1e-6                        ? "the rule, on the scale 1 / sum a"
                    : gr.accuracy == Accuracy::full ? (mx > 1e-12 ? "the rule" : "rounding")
                                                    : "Taylor polynomial for exp(-y)");
      r.limit = buf;
      (gr.accuracy == Accuracy::full ? full : table).push_back(std::move(r));
    }
  }
  check("mixed_default_pmf3: |P / P_ref - 1| per count with P_ref >= 1e-10", table);
  check("mixed_default_pmf3, 'Accuracy', 'full': |P / P_ref - 1| per count with P_ref >= 1e-10",
        full);
}

}  // namespace
