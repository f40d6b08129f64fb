#include "transforms/cirjump_accurate.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>

#include "transforms/cirjump_guard.h"
#include "transforms/cirjump_mgf.h"

namespace {

using C = std::complex<double>;

// exp(z) - 1 without cancellation: Re = expm1(a) cos b - 2 sin^2(b/2), Im = e^a sin b.
C expm1_c(C z) {
  const double a = z.real(), b = z.imag();
  const double h = std::sin(0.5 * b);
  return {std::expm1(a) * std::cos(b) - 2.0 * h * h, std::exp(a) * std::sin(b)};
}

// log(1 + w) on the principal branch: log|1 + w| as log1p(2a + a^2 + b^2) / 2, the angle
// by atan2.
C log1p_c(C w) {
  const double a = w.real(), b = w.imag();
  return {0.5 * std::log1p(a * (2.0 + a) + b * b), std::atan2(b, 1.0 + a)};
}

// (1 - e^-x) / x, continuous through x = 0.
C phi1(C x) { return x == 0.0 ? C(1.0) : -expm1_c(-x) / x; }

// 1 - (1 - e^-x) / x = x/2 - x^2/6 + x^3/24 - ..., by its series where the difference
// cancels.
C one_minus_phi1(C x) {
  if (std::abs(x) >= 1.0) return 1.0 - phi1(x);
  C term = 0.5 * x, sum = 0.0;  // (-1)^(n+1) x^n / (n+1)!
  for (int n = 1; n < 19; ++n) {
    sum += term;
    term *= -x / double(n + 2);
  }
  return sum;
}

// 1 - log(1 + w) / w = w/2 - w^2/3 + w^3/4 - ..., by its series where it cancels.
C one_minus_log1p_ratio(C w) {
  if (std::abs(w) >= 0.25) return 1.0 - log1p_c(w) / w;
  C power = w, sum = 0.0;
  for (int k = 1; k < 28; ++k) {
    sum += (k % 2 == 1 ? 1.0 : -1.0) * power / double(k + 1);
    power *= w;
  }
  return sum;
}

// (1 - e^-x) / x and (x - 1 + e^-x) / x^2, continuous through x = 0; the second by its
// series where the direct form cancels.
double phi1_real(double x) { return x == 0.0 ? 1.0 : -std::expm1(-x) / x; }

double phi2(double x) {
  if (std::fabs(x) >= 1.0) return (x + std::expm1(-x)) / (x * x);
  double term = 0.5, sum = 0.0;  // (-x)^n / (n + 2)!
  for (int n = 0; n < 26; ++n) {
    sum += term;
    term *= -x / (n + 3);
  }
  return sum;
}

// log(1 + w) - w, by its series near zero where the difference cancels.
std::complex<double> log1p_minus(std::complex<double> w) {
  if (std::abs(w) >= 0.5) return std::log(1.0 + w) - w;
  std::complex<double> power = w * w, sum = 0.0;
  for (int n = 2; n < 64; ++n) {
    sum += (n % 2 == 0 ? -1.0 : 1.0) * power / double(n);
    power *= w;
  }
  return sum;
}

// The exponent of the model with sigma = 0, a deterministic intensity with jumps, for
// any kappa (the form above needs kappa + g != 0, so kappa > 0 when sigma = 0):
// beta' = u - kappa beta and alpha' = kappa theta beta + l (1 / (1 - mu beta) - 1) solve to
//   beta  = u T phi1(kappa T),
//   alpha = kappa theta u T^2 phi2(kappa T)
//           + l (c kappa T phi2(kappa T) + log1p_minus(-c phi1(kappa T))) / (kappa - mu u),
// with c = mu u T (at kappa = mu u, where the quotient is 0 / 0, its limit). No step
// divides by sigma, kappa or u, and the jump term meets no branch cut from t = 0 to T.
C exponent_without_volatility(C u, double x0, double kappa, double theta, double l, double mu,
                              double T) {
  const double x = kappa * T, p1 = phi1_real(x), p2 = phi2(x);
  std::complex<double> psi = u * (T * p1 * x0) + u * (kappa * theta * T * T * p2);
  if (l != 0.0 && mu != 0.0) {
    const std::complex<double> c = mu * T * u, pole = kappa - mu * u;
    if (pole == 0.0)  // mu beta = 1 - e^(-kappa t): the integrand is e^(kappa t) - 1
      psi += l * T * x * phi2(-x);
    else
      psi += l * (c * (x * p2) + log1p_minus(-c * p1)) / pole;
  }
  return psi;
}

// Psi and, for the explosion test of a real u, beta.
struct Pieces {
  C psi, beta;
};

// With g = sqrt(kappa^2 - 2 s2 u), P = kappa + g (Re P >= kappa > 0), m = (1 - e^-gT)/g
// = T phi1(gT), E = e^-gT, the Riccati equations solve to
//   beta    = 2 u m / (P m + 2 E),
//   alpha_d = 2 kappa theta u (T - m log(1 + w)/w) / P,           w = s2 u m / P,
//   alpha_j = 2 l mu u (T - m log(1 + v)/v) / a,  a = P - 2 mu u,  v = -u (mu P - s2) m / P,
// and T - m log(1 + w)/w = T (1 - phi1(gT)) + m (1 - log(1 + w)/w), both parts by their
// series where small. g - kappa never appears (it is -2 s2 u / P), and the jump term's
// singular set mu P = s2 is v = 0, where the series is regular.
Pieces pieces(C u, double x0, double kappa, double theta, double s2, double l, double mu,
              double T) {
  if (s2 == 0.0 && !(kappa > 0.0)) {
    const C psi = exponent_without_volatility(u, x0, kappa, theta, l, mu, T);
    return {psi, u * T * phi1_real(kappa * T)};
  }
  const C g = std::sqrt(C(kappa * kappa) - (2.0 * s2) * u);
  const C P = kappa + g, x = g * T;
  const C m = T * phi1(x), E = std::exp(-x);
  const C head = T * one_minus_phi1(x);
  Pieces p;
  p.beta = 2.0 * u * m / (P * m + 2.0 * E);
  const C w = s2 * u * m / P;
  C psi = 2.0 * (kappa * theta) * u * (head + m * one_minus_log1p_ratio(w)) / P;
  if (l != 0.0 && mu != 0.0) {
    const C a = P - 2.0 * mu * u, v = -u * (mu * P - s2) * m / P;
    psi += 2.0 * (l * mu) * u * (head + m * one_minus_log1p_ratio(v)) / a;
  }
  p.psi = psi + p.beta * x0;
  return p;
}

}  // namespace

void cirjump_exponent_accurate(double* out_re, double* out_im, double u_re, double u_im,
                               double x0, double kappa, double theta, double s2, double l,
                               double mu, double T) {
  const C psi = pieces(C(u_re, u_im), x0, kappa, theta, s2, l, mu, T).psi;
  *out_re = psi.real();
  *out_im = psi.imag();
  // For Re u <= 0, |Phi| <= E[exp(Re u * integral)] <= 1: rounding never lifts it above.
  if (u_re <= 0.0 && *out_re > 0.0) *out_re = 0.0;
}

double cirjump_exponent_accurate_real(double u, double x0, double kappa, double theta,
                                      double s2, double l, double mu, double t) {
  const Pieces p = pieces(C(u, 0.0), x0, kappa, theta, s2, l, mu, t);
  if (u > 0.0) {
    // beta grows from 0 with t for u > 0 and the expectation is finite while beta and
    // 1 / (1 - mu beta) are: past the explosion beta has passed through infinity or mu
    // beta through 1. Before it the logarithms' arguments may leave the right half-plane
    // and take the principal branch, but their coefficients are real for a real u
    // (2 kappa theta / s2 and -2 l mu / (2 kappa mu - 2 mu^2 u - s2)), so a branch changes
    // Im Psi only: Re Psi, the exponent, is that of the continuous logarithms.
    const double b = p.beta.real();
    const bool finite = std::isfinite(b) && b >= 0.0 && mu * b < 1.0;
    const double z = kappa * kappa - 2.0 * s2 * u;
    bool before = finite;
    if (finite && z < 0.0) {
      // g = i y: beta is infinite at y t / 2 = pi - atan(y / kappa).
      const double y = std::sqrt(-z);
      before = 0.5 * y * t < 3.141592653589793 - std::atan(y / kappa);
    }
    if (!before) return HUGE_VAL;
  }
  return p.psi.real();
}

namespace {

using guard::eps;
using guard::abs_above;
using guard::abs_below;
using guard::in_model;
using guard::passes_screen;
using guard::tolerance;

// Estimates of e^x (x <= 0), cos y and sin y from arithmetic alone, to about 1e-9:
// enough to place the logarithms' arguments, and the same on every build. Polynomials
// with constant coefficients, no division.
double exp_nonpositive(double x) {
  if (!(x > -700.0)) return 0.0;
  const int n = static_cast<int>(-x * 1.4426950408889634 + 0.5);
  const double r = x + n * 0.6931471805599453;  // |r| <= ln 2 / 2
  const double e =
      1.0 + r * (1.0 + r * (1.0 / 2 + r * (1.0 / 6 + r * (1.0 / 24 + r * (1.0 / 120 +
      r * (1.0 / 720 + r * (1.0 / 5040 + r * (1.0 / 40320))))))));
  std::uint64_t bits = static_cast<std::uint64_t>(1023 - n) << 52;  // 2^-n, n <= 1010
  double scale;
  std::memcpy(&scale, &bits, sizeof scale);
  return e * scale;
}

bool cos_sin(double y, double* c, double* s) {
  if (!(std::fabs(y) < 1e9)) return false;
  const double q = y * 0.15915494309189535;
  const long long n = static_cast<long long>(q < 0.0 ? q - 0.5 : q + 0.5);
  const double r = 0.5 * ((y - n * 6.283185307179586) - n * 2.4492935982947064e-16);
  const double r2 = r * r;  // |r| <= pi / 2 halved
  const double sn = r * (1.0 - r2 * (1.0 / 6 - r2 * (1.0 / 120 - r2 * (1.0 / 5040 -
                    r2 * (1.0 / 362880 - r2 * (1.0 / 39916800))))));
  const double cs = 1.0 - r2 * (1.0 / 2 - r2 * (1.0 / 24 - r2 * (1.0 / 720 -
                    r2 * (1.0 / 40320 - r2 * (1.0 / 3628800)))));
  *s = 2.0 * sn * cs;
  *c = cs * cs - sn * sn;
  return true;
}

// The acos-based angle of a number at angle theta off the real axis, from an estimate st
// of |sin theta| that is at most sqrt 2 too large: a/n is rounded near 1 (or -1), so the
// angle is lost below sqrt(eps) and resolved to eps/theta above (the factor 1.5 covers
// the estimate).
double angle_error(double st) { return st < 1.49e-8 ? st : 1.5 * eps / st; }

// The estimate itself. Complex values as (re, im) pairs of doubles, only +, -, *, /, sqrt;
// moduli by the bounds above wherever the side they err on is the safe one.
double defined_error(double ure, double uim, double x0, double kappa, double theta,
                     double s2, double l, double mu, double T) {
  // z = kappa^2 - 2 s2 u and its principal square root g from real square roots.
  const double zr = kappa * kappa - 2.0 * s2 * ure, zi = -2.0 * s2 * uim;
  const double zn = std::sqrt(zr * zr + zi * zi);
  const double gr = std::sqrt(0.5 * (zn + zr));
  const double gi = gr > 0.0 ? zi / (2.0 * gr) : 0.0;
  const double Pr = kappa + gr, Pi = gi, P2 = Pr * Pr + Pi * Pi, inv_P2 = 1.0 / P2;
  const double Pn = abs_above(Pr, Pi), un = abs_above(ure, uim);
  const double ar = Pr - 2.0 * mu * ure, ai = Pi - 2.0 * mu * uim, inv_an = 1.0 / abs_below(ar, ai);

  // E = e^-gT and m = (1 - E) / g (by its series for small |gT|).
  const double xr = gr * T, xi = gi * T;
  const double Em = exp_nonpositive(-xr);
  double c = 1.0, sn = 0.0;
  const bool placed = cos_sin(-xi, &c, &sn);
  double mr, mi;
  if (xr * xr + xi * xi < 1e-4) {  // m = T (1 - x/2 + x^2/6 - x^3/24), to 1e-10
    const double x2r = xr * xr - xi * xi, x2i = 2.0 * xr * xi;
    const double x3r = x2r * xr - x2i * xi, x3i = x2r * xi + x2i * xr;
    mr = T * (1.0 - 0.5 * xr + x2r * (1.0 / 6) - x3r * (1.0 / 24));
    mi = T * (-0.5 * xi + x2i * (1.0 / 6) - x3i * (1.0 / 24));
  } else {
    const double er = 1.0 - Em * c, ei = -Em * sn, inv_g2 = 1.0 / zn;
    mr = (er * gr + ei * gi) * inv_g2;
    mi = (ei * gr - er * gi) * inv_g2;
  }
  // q = m / P
  const double qr = (mr * Pr + mi * Pi) * inv_P2, qi = (mi * Pr - mr * Pi) * inv_P2;
  const double worst = 1.5e-8;  // the largest angle error, for a phase beyond 1e9

  // First coefficient 2 kappa theta / s2 and the angle of 1 + w, w = s2 u m / P.
  const double wr = s2 * (ure * qr - uim * qi), wi = s2 * (ure * qi + uim * qr);
  const double w_angle =
      !placed ? worst : wi == 0.0 ? 0.0 : angle_error(std::fabs(wi) / abs_below(1.0 + wr, wi));
  double err = 2.0 * kappa * theta * (2.0 * eps + 2.0 * w_angle) / s2;

  // Jump coefficient 2 l mu P / (a (mu P - s2)), a = P - 2 mu u, and the angle of 1 + v,
  // v = -u (mu P - s2) m / P. The distance mu P - s2 is taken no smaller than its own
  // rounding, so an exact hit of the singular set gives a finite, large estimate.
  if (l != 0.0 && mu != 0.0) {
    const double br = mu * Pr - s2, bi = mu * Pi;
    const double bn = abs_below(br, bi) + 4.0 * eps * (mu * Pn + s2);
    const double tr = ure * br - uim * bi, ti = ure * bi + uim * br;  // u (mu P - s2)
    const double vr = -(tr * qr - ti * qi), vi = -(tr * qi + ti * qr);
    const double v_angle =
        !placed ? worst : vi == 0.0 ? 0.0 : angle_error(std::fabs(vi) / abs_below(1.0 + vr, vi));
    const double jump = 2.0 * l * mu * Pn * inv_an * (2.0 * eps + 2.0 * v_angle) / bn;
    err += jump;
  }

  // Rounding against the size of the terms of Psi: kappa theta T / c1, l T / c2, beta x0.
  const double size = un * T * (2.0 * kappa * theta * Pn * inv_P2 + x0) + l * T * Pn * inv_an;
  // The angle of g from acos (for Im z < 0 with the reflection's offset of about 6e-15)
  // moves e^-gT by |e^-gT| T |dg|, which enters beta x0 and both logarithms' arguments.
  const double g_angle =
      zi == 0.0 ? 0.0 : angle_error(std::fabs(zi) / zn) + (zi < 0.0 ? 6.5e-15 : 0.0);
  const double dE = g_angle * abs_above(gr, gi) * T * Em;
  const double by_E =
      un * (x0 * T + 4.0 * kappa * theta * inv_P2 + 4.0 * l * mu * Pn * inv_an * inv_an);
  err += 16.0 * eps * size + 4.0 * dE * by_E;
  return err;
}

}  // namespace

bool cirjump_defined_untrusted(double u_re, double u_im, double x0, double kappa, double theta,
                               double sigma, double l, double mu, double T) {
  if (!(u_re <= 0.0 && std::fabs(u_im) < HUGE_VAL && u_re > -HUGE_VAL)) return false;
  if (!in_model(x0, kappa, theta, sigma, l, mu, T)) return false;
  // Near the origin of the imaginary axis Re Psi is of the order of s^2 while the steps
  // lose digits to g - kappa: their error, though far below 1e-9, can exceed it and lift
  // |Phi| above 1.
  if (u_re == 0.0 && std::fabs(u_im) < 1e-3) return true;
  if (passes_screen(u_re, u_im, x0, kappa, theta, sigma * sigma, l, mu, T, tolerance))
    return false;
  const double e = defined_error(u_re, u_im, x0, kappa, theta, sigma * sigma, l, mu, T);
  return !(e <= tolerance);
}

bool cirjump_mgf_untrusted(double u, double kappa, double theta, double s, double l,
                           double mu) {
  if (!(std::fabs(u) < HUGE_VAL) || !in_model(0.0, kappa, theta, s, l, mu, 0.0)) return false;
  const double s2 = s * s;
  if (!(kappa * kappa - 2.0 * s2 * u > 0.0)) return false;
  if (u <= 0.0 && passes_screen(u, 0.0, 0.0, kappa, theta, s2, l, mu, 0.0, tolerance))
    return false;
  const double e = defined_error(u, 0.0, 0.0, kappa, theta, s2, l, mu, 0.0);
  return !(e <= tolerance);
}

MgfRow mgf_row(double u, double kappa, double theta, double sigma, double l, double mu,
               Accuracy accuracy) {
  if (accuracy == Accuracy::full) return {true, sigma * sigma};
  const double s = mgf_floored(sigma);
  return {cirjump_mgf_untrusted(u, kappa, theta, s, l, mu), s * s};
}

void mgf_accurate(const MgfRow& r, double u, double x0, double kappa, double theta, double l,
                  double mu, const double* t, int n, double* v) {
  for (int c = 0; c < n; ++c)
    v[c] = std::exp(cirjump_exponent_accurate_real(u, x0, kappa, theta, r.s2, l, mu, t[c]));
}
