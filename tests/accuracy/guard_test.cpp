// The guarded default and the full-accuracy mode of the four jump-CIR transforms, region
// by region against the quadruple-precision reference: in the default mode the exponent
// within 1e-9 of the model at every element (|Phi| <= 1 on the imaginary axis), in full
// mode within the stated relative bound; with the share of elements the guard switched.
// The default run draws CIRJUMP_ACCURACY_POINTS points a region (2000); the full run of
// the tables of docs/accuracy.md sets it to 20000 (ctest -L accuracy_full).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/accuracy/quad_reference.h"
#include "transforms/cirjump_accurate.h"
#include "transforms/cirjump_cf.h"
#include "transforms/cirjump_cf_vector.h"
#include "transforms/cirjump_mgf.h"
#include "transforms/cirjump_quarterly.h"
#include "transforms/cirjump_timed.h"
#include "transforms/complex_ops.h"

namespace {

using qref::cplx;
using qref::mk;
using qref::Model;
using qref::real;
using Vec = std::vector<double>;

int points() {
  const char* e = std::getenv("CIRJUMP_ACCURACY_POINTS");
  return e ? std::max(100, std::atoi(e)) : 2000;
}

double lu(std::mt19937_64& g, double lo, double hi) {
  return std::exp(std::uniform_real_distribution<double>(std::log(lo), std::log(hi))(g));
}
double un(std::mt19937_64& g, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(g);
}
Model draw(std::mt19937_64& g) {
  return {lu(g, 1e-3, 0.2), lu(g, 0.05, 3), lu(g, 1e-3, 0.1), lu(g, 0.01, 0.5),
          un(g, 0, 2),      un(g, 0, 0.3),  lu(g, 0.25, 30)};
}

struct Point {
  double ure, uim;
  Model p;
};

double quantile(Vec v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(q * (v.size() - 1) + 0.5))];
}
double maximum(const Vec& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// The complex transforms' regions: realistic ones, the small-volatility and Fourier-grid
// ones, and the jump term's singular set sigma^2 = 2 mu (kappa - u mu) (with the branch
// of g the transform takes: sigma^2 / mu >= kappa) at exact two-decimal hits and at
// relative distances 1e-16 .. 1e-2, for real and complex u.
struct RegionDef {
  const char* name;
  std::function<Point(std::mt19937_64&)> make;
};

std::vector<RegionDef> regions() {
  std::vector<RegionDef> r;
  r.push_back({"real axis -5..-0.02", [](auto& g) { return Point{-lu(g, 0.02, 5), 0, draw(g)}; }});
  r.push_back({"small real |u| 1e-9..1e-4", [](auto& g) { return Point{-lu(g, 1e-9, 1e-4), 0, draw(g)}; }});
  r.push_back({"plane -5..0 x |Im| <= 50", [](auto& g) { return Point{un(g, -5, 0), un(g, -50, 50), draw(g)}; }});
  static const double bands[][2] = {{1, 1e3}, {1e-2, 1}, {1e-4, 1e-2}, {1e-6, 1e-4}, {1e-9, 1e-6}};
  static const char* names[] = {"imag. axis, phase >= 1", "imag. axis, phase 1e-2..1",
                                "imag. axis, phase 1e-4..1e-2", "imag. axis, phase 1e-6..1e-4",
                                "imag. axis, phase 1e-9..1e-6"};
  for (int b = 0; b < 5; ++b)
    r.push_back({names[b], [b](auto& g) {
                   for (;;) {
                     const Model p = draw(g);
                     const double s = lu(g, bands[b][0], bands[b][1]) * p.kappa * p.kappa /
                                      (2 * p.sigma * p.sigma);
                     if (s >= 1e-9 && s <= 200) return Point{0, (g() & 1) ? s : -s, p};
                   }
                 }});
  static const double fourier[][2] = {{1e-3, 1e-2}, {1e-4, 1e-3}, {1e-6, 1e-4}};
  static const char* fnames[] = {"Fourier grid v <= 300, sigma 1e-3..1e-2",
                                 "Fourier grid v <= 300, sigma 1e-4..1e-3",
                                 "Fourier grid v <= 300, sigma 1e-6..1e-4"};
  for (int b = 0; b < 3; ++b)
    r.push_back({fnames[b], [b](auto& g) {
                   Model p = draw(g);
                   p.sigma = lu(g, fourier[b][0], fourier[b][1]);
                   const double v = un(g, 0.01, 300);
                   return Point{0, (g() & 1) ? v : -v, p};
                 }});
  r.push_back({"sigma 1e-160..1e-6, imag. axis", [](auto& g) {
                 Model p = draw(g);
                 p.sigma = lu(g, 1e-160, 1e-6);
                 return Point{0, ((g() & 1) ? 1 : -1) * lu(g, 1e-3, 200), p};
               }});
  r.push_back({"sigma = 0 or subnormal, plane", [](auto& g) {
                 Model p = draw(g);
                 p.sigma = (g() & 1) ? 0 : lu(g, 1e-320, 1e-300);
                 return Point{un(g, -5, 0), un(g, -50, 50), p};
               }});
  r.push_back({"singular set, real u, distance 1e-16..1e-2", [](auto& g) {
                 for (;;) {
                   Model p = draw(g);
                   const double u = -lu(g, 0.02, 5), s2 = 2 * p.mu * (p.kappa - u * p.mu);
                   if (s2 / p.mu < p.kappa) continue;
                   p.sigma = std::sqrt(s2 * (1 + ((g() & 1) ? 1 : -1) * lu(g, 1e-16, 1e-2)));
                   return Point{u, 0, p};
                 }
               }});
  r.push_back({"singular set, complex u near it", [](auto& g) {
                 for (;;) {
                   Model p = draw(g);
                   const double ph = un(g, 0, 0.3), m = lu(g, 0.02, 5);
                   const double ure = -m * std::cos(ph), uim = ((g() & 1) ? 1 : -1) * m * std::sin(ph);
                   const double s2 = 2 * p.mu * (p.kappa - ure * p.mu);
                   if (s2 / p.mu < p.kappa) continue;
                   p.sigma = std::sqrt(s2 * (1 + lu(g, 1e-16, 1e-2)));
                   return Point{ure, uim, p};
                 }
               }});
  r.push_back({"singular set, two-decimal hits, u = -1", [](auto& g) {
                 for (;;) {
                   const double kappa = (1 + g() % 300) / 100.0, mu = (1 + g() % 30) / 100.0,
                                sigma = (1 + g() % 60) / 100.0;
                   if (std::fabs(sigma * sigma - 2 * mu * (kappa + mu)) > 1e-12) continue;
                   const Model p{lu(g, 1e-3, 0.2), kappa, lu(g, 1e-3, 0.1), sigma, un(g, 0, 2), mu,
                                 lu(g, 0.25, 30)};
                   return Point{-1, 0, p};
                 }
               }});
  return r;
}

struct Measured {
  Vec defined_abs, full_rel, cf_full_rel;
  std::size_t guarded = 0, disc = 0;
};

// Defined mode through the per-element kernels (the gateways' path), full mode through the
// vector entry with Accuracy::full; reference in quadruple precision, on threads.
Measured measure(const RegionDef& def, int n, std::uint64_t seed) {
  std::mt19937_64 g(seed);
  std::vector<Point> pts;
  for (int i = 0; i < n; ++i) pts.push_back(def.make(g));
  std::vector<cplx> want(pts.size());
  const unsigned w = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  std::vector<std::thread> th;
  for (unsigned k = 0; k < w; ++k)
    th.emplace_back([&, k] {
      for (std::size_t i = k; i < pts.size(); i += w)
        want[i] = qref::psi(mk(pts[i].ure, pts[i].uim), pts[i].p);
    });
  for (auto& t : th) t.join();
  Measured m;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const Point& q = pts[i];
    if (qref::re(want[i]) < -575) continue;  // Phi below 1e-250: a rounding of zero
    double dr, di, fr, fi, cr, ci;
    cirjump_logcf(&dr, &di, &q.ure, &q.uim, &q.p.x0, &q.p.kappa, &q.p.theta, &q.p.sigma, &q.p.l,
                  &q.p.mu, &q.p.T);
    cirjump_cf(&cr, &ci, &q.ure, &q.uim, &q.p.x0, &q.p.kappa, &q.p.theta, &q.p.sigma, &q.p.l,
               &q.p.mu, &q.p.T);
    cirjump_logcf_vector({&fr, 1}, {&fi, 1}, {&q.ure, 1}, {&q.uim, 1}, &q.p.x0, &q.p.kappa,
                         &q.p.theta, &q.p.sigma, &q.p.l, &q.p.mu, &q.p.T, 1, Accuracy::full, 1);
    double pr, pi;  // cirjump_cf_c in full mode: |Phi - Phi_ref| / |Phi_ref| ~ |dPsi|
    cirjump_cf_vector({&pr, 1}, {&pi, 1}, {&q.ure, 1}, {&q.uim, 1}, &q.p.x0, &q.p.kappa,
                      &q.p.theta, &q.p.sigma, &q.p.l, &q.p.mu, &q.p.T, 1, Accuracy::full, 1);
    const cplx phi_ref = cexpq(want[i]);
    const double pe = double(cabsq(mk(pr, pi) - phi_ref) / cabsq(phi_ref));
    m.cf_full_rel.push_back(std::isnan(pe) ? HUGE_VAL : pe / std::max(1.0, double(cabsq(want[i]))));
    if (q.ure == 0 && pr * pr + pi * pi > 1.0 + 4.5e-16) ++m.disc;
    const double e = double(cabsq(mk(dr, di) - want[i]));
    m.defined_abs.push_back(std::isnan(e) ? HUGE_VAL : e);
    const double f = double(cabsq(mk(fr, fi) - want[i]) / cabsq(want[i]));
    m.full_rel.push_back(std::isnan(f) ? HUGE_VAL : f);
    if (cirjump_defined_untrusted(q.ure, q.uim, q.p.x0, q.p.kappa, q.p.theta, q.p.sigma, q.p.l,
                                  q.p.mu, q.p.T))
      ++m.guarded;
    // |Phi| <= 1 on the imaginary axis: exactly in full mode; in the default mode to the
    // rounding of an unguarded element's steps (their Re Psi can be +1e-17 at u near 0).
    if (q.ure == 0 && (cr * cr + ci * ci > 1.0 + 1e-15 || fr > 0)) {
      ++m.disc;
      ADD_FAILURE() << def.name << ": |Phi|^2 - 1 = " << cr * cr + ci * ci - 1 << ", full Re Psi "
                    << fr << " at u = " << q.uim << "i, x0 " << q.p.x0 << " kappa " << q.p.kappa
                    << " theta " << q.p.theta << " sigma " << q.p.sigma << " l " << q.p.l << " mu "
                    << q.p.mu << " T " << q.p.T << ", defined Re Psi " << dr;
    }
  }
  return m;
}

// Bounds: the default mode's exponent within 1e-9 of the model (the guard's target; the
// largest measured is about 7e-11), full mode within 1e-14 relative (measured 1.7e-15).
constexpr double defined_bound = 1e-9, full_bound = 1e-14;

TEST(Guard, ComplexTransformsBothModes) {
  const int n = points();
  std::printf("\ncirjump_cf_c / cirjump_logcf_c, %d points a region\n  %-44s %9s %9s %9s | %9s %9s %9s | %s\n",
              n, "region", "def med", "def p99", "def max", "full med", "full p99", "full max",
              "guarded");
  std::uint64_t seed = 1000;
  for (const RegionDef& r : regions()) {
    const Measured m = measure(r, n, ++seed);
    std::fflush(stdout);
    std::printf("  %-44s %9.1e %9.1e %9.1e | %9.1e %9.1e %9.1e | %6.2f %%\n", r.name,
                quantile(m.defined_abs, 0.5), quantile(m.defined_abs, 0.99), maximum(m.defined_abs),
                quantile(m.full_rel, 0.5), quantile(m.full_rel, 0.99), maximum(m.full_rel),
                100.0 * double(m.guarded) / double(m.defined_abs.size()));
    EXPECT_FALSE(m.defined_abs.empty()) << r.name;
    EXPECT_LE(maximum(m.defined_abs), defined_bound) << r.name;
    EXPECT_LE(maximum(m.full_rel), full_bound) << r.name;
    // Phi's own rounding: relative to max(1, |Psi|).
    EXPECT_LE(maximum(m.cf_full_rel), full_bound) << r.name << ", cirjump_cf_c in full mode";
    EXPECT_EQ(m.disc, 0u) << r.name << ": |Phi| > 1 on the imaginary axis";
  }
}

// The survival probabilities on the singular set (x0 = 0.01, theta = 0.02,
// l = 0.5, T = 5, u = -1), where the defined steps gave 0.41175, 0.87139 and 12.68.
TEST(Guard, SurvivalOnTheSingularSet) {
  const double cases[][3] = {{0.05, 0.05, 0.1}, {0.98, 0.02, 0.2}, {0.01, 0.08, 0.12}};
  const double model[] = {0.74003, 0.87975, 0.6489};
  for (int k = 0; k < 3; ++k) {
    const Model p{0.01, cases[k][0], 0.02, cases[k][2], 0.5, cases[k][1], 5};
    const double u = -1, z = 0;
    double re, im;
    cirjump_cf(&re, &im, &u, &z, &p.x0, &p.kappa, &p.theta, &p.sigma, &p.l, &p.mu, &p.T);
    const double ref = double(qref::re(cexpq(qref::psi(mk(-1), p))));
    const double ode = double(qref::re(cexpq(qref::psi_ode(mk(-1), p))));
    EXPECT_NEAR(ref, model[k], 5e-5);
    EXPECT_NEAR(ode, ref, 1e-14 * ref);
    EXPECT_NEAR(re, ref, 1e-13 * ref) << "kappa " << p.kappa;
    double v;
    const double t = 5;
    cirjump_timed(&p.x0, &t, &p.kappa, &p.theta, &p.sigma, &p.l, &p.mu, &v, &u, 1, 1,
                  Accuracy::defined);
    EXPECT_NEAR(v, ref, 1e-13 * ref);
  }
}

// The reference where the suite leans on it hardest: on the singular set, at tiny and
// zero sigma, against the Taylor-series integration of the Riccati equations.
TEST(Guard, ReferenceOnTheSingularSetAndAtSmallSigma) {
  std::mt19937_64 g(5);
  for (int i = 0; i < 12; ++i) {
    Model p = draw(g);
    p.T = std::min(p.T, 5.0);
    double ure = -lu(g, 0.02, 5), uim = 0;
    if (i % 3 == 0) {
      p.sigma = i % 2 ? 0.0 : lu(g, 1e-12, 1e-4);
      uim = un(g, -300, 300);
      ure = 0;
    } else {
      const double s2 = 2 * p.mu * (p.kappa - ure * p.mu);
      p.sigma = std::sqrt(s2 * (1 + (i % 2 ? 1e-16 : 0.0)));
      if (i % 3 == 2) uim = un(g, -1, 1);
    }
    const cplx a = qref::psi(mk(ure, uim), p), b = qref::psi_ode(mk(ure, uim), p);
    EXPECT_LT(double(cabsq(a - b) / cabsq(b)), 1e-24) << "point " << i;
  }
}

// Real arguments: the default mode against the model at the floored volatility (the
// guard takes names whose steps lose digits there), full mode against the model at sigma
// itself, sigma = 0 and u above kappa^2 / (2 sigma^2) below the explosion included.
TEST(Guard, RealArgumentTransformsBothModes) {
  std::mt19937_64 g(77);
  struct Case {
    const char* name;
    double lo, hi;
    bool singular, beyond;
  };
  const Case cases[] = {{"sigma 1e-2..0.5", 1e-2, 0.5, false, false},
                        {"sigma 1e-5..1e-2", 1e-5, 1e-2, false, false},
                        {"sigma 0..1e-5 (floored in the default mode)", 0, 1e-5, false, false},
                        {"singular set, distance 1e-16..1e-2", 0, 0, true, false},
                        {"0 < u, past kappa^2 / (2 sigma^2) (full mode)", 0.05, 0.5, false, true}};
  const int names = std::max(20, points() / 100);
  std::printf("\ncirjump_timed_c / cirjump_quarterly_c, %d names x 40 times a region\n  %-46s %9s %9s | %9s %9s | %s\n",
              names, "region", "def p99", "def max", "full p99", "full max", "guarded names");
  for (const Case& c : cases) {
    Vec d, f;
    int guarded = 0;
    for (int k = 0; k < names; ++k) {
      Model p = draw(g);
      double u = -lu(g, 0.02, 5);
      if (c.singular) {
        const double s2 = 2 * p.mu * (p.kappa - u * p.mu);
        if (s2 / p.mu < p.kappa) { --k; continue; }
        p.sigma = std::sqrt(s2 * (1 + ((g() & 1) ? 1 : -1) * lu(g, 1e-16, 1e-2)));
      } else if (c.hi > 0) {
        p.sigma = c.lo > 0 ? lu(g, c.lo, c.hi) : lu(g, 1e-300, c.hi);
      }
      if (c.lo == 0 && !c.singular && (g() & 1)) p.sigma = 0;
      if (c.beyond) u = p.kappa * p.kappa / (2 * p.sigma * p.sigma) * un(g, 1.01, 3);
      Vec t;
      for (int j = 0; j < (c.beyond ? 8 : 40); ++j) t.push_back(lu(g, 0.01, 30));
      Vec vd(t.size()), vf(t.size());
      cirjump_timed(&p.x0, t.data(), &p.kappa, &p.theta, &p.sigma, &p.l, &p.mu, vd.data(), &u, 1,
                    int(t.size()), Accuracy::defined);
      cirjump_timed(&p.x0, t.data(), &p.kappa, &p.theta, &p.sigma, &p.l, &p.mu, vf.data(), &u, 1,
                    int(t.size()), Accuracy::full);
      const double s = mgf_floored(p.sigma);
      guarded += cirjump_mgf_untrusted(u, p.kappa, p.theta, s, p.l, p.mu);
      // cirjump_quarterly_c in both modes: the same values at the times of its grid.
      {
        const double start = 0.1, tq[] = {0.1, 0.35, 0.6, 0.85};
        for (Accuracy a : {Accuracy::defined, Accuracy::full}) {
          double vq[4], vt[4];
          cirjump_quarterly(&p.x0, &start, &p.kappa, &p.theta, &p.sigma, &p.l, &p.mu, vq, 1, 4,
                            &u, a);
          cirjump_timed(&p.x0, tq, &p.kappa, &p.theta, &p.sigma, &p.l, &p.mu, vt, &u, 1, 4, a);
          for (int j = 0; j < 4; ++j)
            EXPECT_EQ(std::memcmp(&vq[j], &vt[j], sizeof(double)), 0) << c.name;
        }
      }
      for (std::size_t j = 0; j < t.size(); ++j) {
        Model q = p;
        q.T = t[j];
        const real want_full = qref::re(qref::psi(mk(u), q));
        if (c.beyond) {
          // Finite below the explosion, +infinity past it. The explosion is placed here
          // from the real form of beta, with omega = sqrt(2 sigma^2 u - kappa^2) and
          // x = omega t / 2: beta = 2 u sin x / (kappa sin x + omega cos x), infinite at
          // x = pi - atan(omega / kappa); the jumps' term is infinite once mu beta = 1.
          const real om = sqrtq(2 * real(p.sigma) * p.sigma * u - real(p.kappa) * p.kappa);
          const real x = om * t[j] / 2, x_end = 2 * acosq(real(0)) - atanq(om / p.kappa);
          const real beta = 2 * real(u) * sinq(x) / (p.kappa * sinq(x) + om * cosq(x));
          const real margin = 1e-9;
          if (fabsq(x / x_end - 1) < margin || fabsq(p.mu * beta - 1) < margin) continue;
          const bool finite = x < x_end && p.mu * beta < 1;
          const real b = qref::re(qref::psi(mk(u), q));
          if (!finite) {
            if (vf[j] != HUGE_VAL)
              ADD_FAILURE() << "past the explosion: u " << u << " t " << t[j] << " gives "
                            << vf[j];
            continue;
          }
          if (vf[j] == HUGE_VAL) {
            ADD_FAILURE() << "infinite below the explosion: u " << u << " t " << t[j] << " x0 "
                          << p.x0 << " kappa " << p.kappa << " theta " << p.theta << " sigma "
                          << p.sigma << " l " << p.l << " mu " << p.mu << " against "
                          << double(expq(b));
            continue;
          }
          {
            f.push_back(double(fabsq(logq(real(vf[j])) - b) / fmaxq(1, fabsq(b))));
            if (f.back() > 5e-12)
              ADD_FAILURE() << "u " << u << " t " << t[j] << " x0 " << p.x0 << " kappa " << p.kappa
                            << " theta " << p.theta << " sigma " << p.sigma << " l " << p.l
                            << " mu " << p.mu << ": " << vf[j] << " against " << double(expq(b));
          }
          continue;
        }
        // V's own rounding is eps in Psi: relative to max(1, |Psi|).
        if (want_full > -575)
          f.push_back(double(fabsq(real(vf[j]) / expq(want_full) - 1) / fmaxq(fabsq(want_full), 1)));
        q.sigma = s;
        const real want_def = qref::re(qref::psi(mk(u), q));
        if (want_def > -575) d.push_back(double(fabsq(real(std::log(vd[j])) - want_def)));
      }
    }
    std::printf("  %-46s %9.1e %9.1e | %9.1e %9.1e | %d of %d\n", c.name, quantile(d, 0.99),
                maximum(d), quantile(f, 0.99), maximum(f), guarded, names);
    if (!c.beyond) {
      EXPECT_LE(maximum(d), defined_bound) << c.name;
    }
    // Past kappa^2 / (2 sigma^2) the exponent grows large near the explosion time, and V
    // with it (7e-14 measured in 20000 points, 1.4e-12 close to the explosion in a
    // larger independent sample).
    EXPECT_LE(maximum(f), c.beyond ? 5e-12 : full_bound) << c.name;
  }
}

}  // namespace

namespace {

// Inside the near-origin band (both parts of u below 1e-10, or |u| < 1e-10 on the
// quarterly grid) the defined answer is 1; with a long horizon and large jumps the true
// transform is further from 1 than the tolerance (|u| E[int X] up to a few 1e-8 in the
// model), and the guard takes those elements. The others keep exactly 1.
TEST(Guard, NearOriginBand) {
  std::mt19937_64 g(404);
  int guarded = 0, kept = 0;
  for (int k = 0; k < 4000; ++k) {
    Model p = draw(g);
    if (k % 2) p.T = lu(g, 10, 30), p.l = un(g, 1, 2), p.mu = un(g, 0.1, 0.3), p.x0 = un(g, 0, 0.2);
    const double ure = -lu(g, 1e-13, 9.9e-11) * (k % 3 != 0), uim = (g() & 1 ? 1 : -1) * lu(g, 1e-13, 9.9e-11);
    double pr, pi, qr, qi;
    cirjump_cf_vector({&pr, 1}, {&pi, 1}, {&ure, 1}, {&uim, 1}, &p.x0, &p.kappa, &p.theta,
                      &p.sigma, &p.l, &p.mu, &p.T, 1, Accuracy::defined, 1);
    cirjump_logcf_vector({&qr, 1}, {&qi, 1}, {&ure, 1}, {&uim, 1}, &p.x0, &p.kappa, &p.theta,
                         &p.sigma, &p.l, &p.mu, &p.T, 1, Accuracy::defined, 1);
    const cplx want = qref::psi(mk(ure, uim), p);
    // Psi to 1e-9 absolute is Phi to 1e-9 relative.
    EXPECT_LE(double(cabsq(mk(qr, qi) - want)), 1e-9) << k;
    EXPECT_LE(double(cabsq(cexpq(want) - mk(pr, pi)) / cabsq(cexpq(want))), 1e-9) << k;
    if (pr == 1.0 && pi == 0.0 && qr == 0.0 && qi == 0.0) ++kept; else ++guarded;
    // The quarterly grid's band, at the floored volatility of the defined mode.
    const double u = ure != 0.0 ? ure : -std::fabs(uim), start = 0.25;
    double v[120];
    cirjump_quarterly(&p.x0, &start, &p.kappa, &p.theta, &p.sigma, &p.l, &p.mu, v, 1, 120, &u,
                      Accuracy::defined);
    Model q = p;
    q.sigma = p.sigma > 1e-5 ? p.sigma : 1e-5;
    for (int j = 0; j < 120; j += 17) {
      q.T = 0.25 + 0.25 * j;
      const real w = qref::re(qref::psi(mk(u), q));
      EXPECT_LE(double(fabsq(logq(real(v[j])) - w)), 1e-9) << k << " " << j;
    }
  }
  // Both kinds occur: the band keeps its answer where it is good enough.
  EXPECT_GT(guarded, 100);
  EXPECT_GT(kept, 100);
  std::printf("  near-origin band: %d of %d elements guarded\n", guarded, guarded + kept);
}

}  // namespace
