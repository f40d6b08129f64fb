// The quick part of the guard of transforms/cirjump_accurate.h, inline so that the
// complex transforms' element step can run it beside the defined steps: a sufficient
// test, in IEEE arithmetic alone, that the estimate of cirjump_defined_untrusted stays
// within its tolerance. Internal to the transforms.
#pragma once

#include <cmath>
#include <cstddef>

namespace guard {

constexpr double eps = 2.220446049250313e-16;

// Bounds on |x + iy| without a square root: from above and from below (within sqrt 2).
inline double abs_above(double x, double y) { return std::fabs(x) + std::fabs(y); }
inline double abs_below(double x, double y) {
  const double a = std::fabs(x), b = std::fabs(y);
  return a > b ? a : b;
}

// Inside the model, with every value finite.
inline bool in_model(double x0, double kappa, double theta, double sigma, double l, double mu,
              double T) {
  return kappa > 0.0 && theta >= 0.0 && x0 >= 0.0 && l >= 0.0 && mu >= 0.0 && T >= 0.0 &&
         kappa < HUGE_VAL && theta < HUGE_VAL && x0 < HUGE_VAL && l < HUGE_VAL &&
         mu < HUGE_VAL && T < HUGE_VAL && std::fabs(sigma) < HUGE_VAL;
}

constexpr double tolerance = 1e-10;

// A quick sufficient test that the estimate below stays within the tolerance, for Re u <=
// 0, where |P| >= kappa and |a| >= kappa: the same terms, bounded without e^-gT (by
// e^-y <= 1 / (1 + y + y^2/2 + y^3/6), y = T Re g, for the logarithms' arguments) and
// each held to a quarter of the tolerance by multiplication, not division. Most elements
// of realistic inputs pass it at the cost of two square roots and one division; the rest
// take the estimate itself.
inline bool passes_screen(double ure, double uim, double x0, double kappa, double theta, double s2,
                   double l, double mu, double T, double tol) {
  const double zr = kappa * kappa - 2.0 * s2 * ure, zi = -2.0 * s2 * uim;
  const double zn = std::sqrt(zr * zr + zi * zi);
  const double gr = std::sqrt(0.5 * (zn + zr));
  const double gi = gr > 0.0 ? zi / (2.0 * gr) : 0.0;
  const double Pr = kappa + gr, Pi = gi, Pn = abs_above(Pr, Pi), un = abs_above(ure, uim);
  const double q = tol * 0.25, y = gr * T, poly = 1.0 + y * (1.0 + y * (0.5 + y * (1.0 / 6)));
  // h = u conj(g P), so that u / (g P) = h / D with D = |g|^2 |P|^2 = zn |P|^2; then
  // w = s2 (h / D) (1 - E) and v = -(mu P - s2) (h / D) (1 - E), |E| <= 1 / poly.
  const double gPr = gr * Pr - gi * Pi, gPi = gr * Pi + gi * Pr;
  const double hr = ure * gPr + uim * gPi, hi = uim * gPr - ure * gPi;
  const double D = zn * (Pr * Pr + Pi * Pi);
  // Angle term c (2 eps + 2 ae(st)) <= q with st >= A / B: ae <= 1.5 eps B / A where
  // A >= 1.49e-8 B, and 1.5e-8 otherwise; a real u has exact angles (ae = 0).
  auto angle_ok = [&](double c, double A, double B, double scale) {
    if (uim == 0.0) return c * 2.0 * eps <= q * scale;
    if (!(A >= 1.49e-8 * B)) return c * (2.0 * eps + 3e-8) <= q * scale;
    return c * (2.0 * eps * A + 3.0 * eps * B) <= q * scale * A;
  };
  {
    const double Ah = abs_above(hr, hi);
    const double A = s2 * (poly * std::fabs(hi) - Ah), B = poly * D + s2 * Ah * (poly + 1.0);
    if (!angle_ok(2.0 * kappa * theta, A, B, s2)) return false;
  }
  const double ar = Pr - 2.0 * mu * ure, ai = Pi - 2.0 * mu * uim;
  if (l != 0.0 && mu != 0.0) {
    const double br = mu * Pr - s2, bi = mu * Pi;
    const double bn = abs_below(br, bi) + 4.0 * eps * (mu * Pn + s2);
    const double tr = br * hr - bi * hi, ti = br * hi + bi * hr, At = abs_above(tr, ti);
    const double A = poly * std::fabs(ti) - At, B = poly * D + At * (poly + 1.0);
    if (!angle_ok(2.0 * l * mu * Pn, A, B, abs_below(ar, ai) * bn)) return false;
  }
  // size <= un T (2 theta + x0) + l T (kappa + 2 mu un) / kappa
  if (!(16.0 * eps * (un * T * (2.0 * theta + x0) * kappa + l * T * (kappa + 2.0 * mu * un)) <=
        q * kappa))
    return false;
  if (zi == 0.0) return true;
  // 4 dE by_E with |dg| from the angle 1.5 eps zn / |zi| + 6.5e-15 (Im z < 0), |E| <= 1/poly,
  // by_E <= un (x0 T + (4 kappa theta + 4 l mu Pn) / kappa^2).
  const double g_angle_num = 1.5 * eps * zn + (zi < 0.0 ? 6.5e-15 * std::fabs(zi) : 0.0);
  const double by = un * (x0 * T * kappa * kappa + 4.0 * kappa * theta + 4.0 * l * mu * Pn);
  return 4.0 * g_angle_num * abs_above(gr, gi) * T * by <=
         q * std::fabs(zi) * poly * kappa * kappa;
}


// What the complex transforms' quick test (quick_test below) forms from the parameters
// alone, which a call's elements share: each by the very operations passes_screen applies
// to the same operands, so to the same rounded values. The lanes of
// transforms/cirjump_guard_lanes.h take them from here.
struct QuickCall {
  bool in_model, jump;
  double x0, kappa, theta, sigma, s2, l, mu, T;
  double kk, s2x2, s2xm2, q, qs2, c_w, c_w_real, c_w_small, mu2, theta2_x0, lT, qk, lmu2,
      by_p, lmu4;
};

inline QuickCall quick_call(double x0, double kappa, double theta, double sigma, double l,
                            double mu, double T) {
  QuickCall c;
  c.in_model = in_model(x0, kappa, theta, sigma, l, mu, T);
  c.jump = l != 0.0 && mu != 0.0;
  c.x0 = x0, c.kappa = kappa, c.theta = theta, c.sigma = sigma, c.s2 = sigma * sigma;
  c.l = l, c.mu = mu, c.T = T;
  c.kk = kappa * kappa;
  c.s2x2 = 2.0 * c.s2;
  c.s2xm2 = -2.0 * c.s2;
  c.q = tolerance * 0.25;
  c.qs2 = c.q * c.s2;
  c.c_w = 2.0 * kappa * theta;
  c.c_w_real = c.c_w * 2.0 * eps;
  c.c_w_small = c.c_w * (2.0 * eps + 3e-8);
  c.mu2 = 2.0 * mu;
  c.theta2_x0 = 2.0 * theta + x0;
  c.lT = l * T;
  c.qk = c.q * kappa;
  c.lmu2 = 2.0 * l * mu;
  c.by_p = x0 * T * kappa * kappa + 4.0 * kappa * theta;
  c.lmu4 = 4.0 * l * mu;
  return c;
}

// The quick test of one element as the complex transforms' element step runs it.
inline bool quick_test(double ure, double uim, double x0, double kappa, double theta,
                       double sigma, double l, double mu, double T) {
  return ure <= 0.0 && ure > -HUGE_VAL && std::fabs(uim) < HUGE_VAL &&
         !(ure == 0.0 && std::fabs(uim) < 1e-3) && in_model(x0, kappa, theta, sigma, l, mu, T) &&
         passes_screen(ure, uim, x0, kappa, theta, sigma * sigma, l, mu, T, tolerance);
}

}  // namespace guard
