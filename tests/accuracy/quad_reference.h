// Reference values in quadruple precision (__float128, 113-bit significand) for measuring
// how close the kernels come to the exact mathematics of the model. Nothing here follows
// the kernels' arrangement of the formulas: the transform is written in the variables of
// the bond-pricing literature with every near-cancellation removed algebraically, its
// logarithms are the library's atan2-based ones, and the distributions come from exact
// polynomial algebra. The transform is itself checked against the classical zero-coupon
// bond formula and against a Taylor-series integration of the Riccati equations.
#pragma once

#include <quadmath.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qref {

using real = __float128;
using cplx = __complex128;

inline cplx mk(real re, real im = 0) {
  cplx z;
  __real__ z = re;
  __imag__ z = im;
  return z;
}
inline real re(cplx z) { return __real__ z; }
inline real im(cplx z) { return __imag__ z; }

struct Model {
  double x0, kappa, theta, sigma, l, mu, T;
};

// log(1 + w) / w, continuous through w = 0.
inline cplx log1p_ratio(cplx w) {
  if (cabsq(w) < real(1e-4)) {
    cplx sum = 0, power = 1;
    for (int n = 0; n < 14; ++n, power *= -w) sum += power / real(n + 1);
    return sum;
  }
  return clogq(1 + w) / w;
}

// (1 - e^-z) / z, continuous through z = 0.
inline cplx one_minus_exp_ratio(cplx z) {
  if (cabsq(z) < real(1e-4)) {
    cplx sum = 0, term = 1;
    for (int n = 0; n < 14; ++n) {
      sum += term;
      term *= -z / real(n + 2);
    }
    return sum;
  }
  return (1 - cexpq(-z)) / z;
}

// Psi(u) = alpha + beta x0 of E[exp(u * integral of X over [0, T])]. With
// g = sqrt(kappa^2 - 2 sigma^2 u), E = e^(-gT), m = (1 - E) / g and lr = log1p_ratio:
//   beta    = 2 u m / ((kappa + g) m + 2 E),
//   alpha_d = 2 kappa theta u (T - m lr(w)) / (kappa + g),  w = sigma^2 u m / (kappa + g),
//   alpha_j = 2 l mu u (T - m lr(-b m / 2)) / a,  a = kappa + g - 2 mu u,  b = 2 g - a.
// b = g - kappa + 2 mu u takes g - kappa as -2 sigma^2 u / (kappa + g), so sigma = 0 and
// small u need no limit and nothing divides by sigma.
inline cplx psi(cplx u, const Model& p) {
  const real kappa = p.kappa, theta = p.theta, s2 = real(p.sigma) * p.sigma, l = p.l,
             mu = p.mu, T = p.T;
  const cplx g = csqrtq(kappa * kappa - 2 * s2 * u);
  const cplx m = T * one_minus_exp_ratio(g * T);
  const cplx E = cexpq(-g * T);
  const cplx beta = 2 * u * m / ((kappa + g) * m + 2 * E);
  const cplx w = s2 * u * m / (kappa + g);
  cplx alpha = 2 * kappa * theta * u * (T - m * log1p_ratio(w)) / (kappa + g);
  if (l != 0 && mu != 0) {
    const cplx a = kappa + g - 2 * mu * u, b = -2 * s2 * u / (kappa + g) + 2 * mu * u;
    alpha += 2 * l * mu * u * (T - m * log1p_ratio(-b * m / 2)) / a;
  }
  return alpha + beta * real(p.x0);
}

// The classical zero-coupon bond price E[exp(-integral of X)] of the CIR model (l = 0):
// A e^(-B x0) with h = sqrt(kappa^2 + 2 sigma^2),
//   A = (2 h e^((kappa + h) T / 2) / (2 h + (kappa + h)(e^(hT) - 1)))^(2 kappa theta / sigma^2),
//   B = 2 (e^(hT) - 1) / (2 h + (kappa + h)(e^(hT) - 1)).
inline real cir_bond(const Model& p) {
  const real kappa = p.kappa, theta = p.theta, s2 = real(p.sigma) * p.sigma, T = p.T;
  const real h = sqrtq(kappa * kappa + 2 * s2), em1 = expm1q(h * T);
  const real den = 2 * h + (kappa + h) * em1;
  const real logA = (2 * kappa * theta / s2) * (logq(2 * h / den) + (kappa + h) * T / 2);
  return expq(logA - 2 * em1 / den * real(p.x0));
}

// Psi(u) from the Riccati equations beta' = u - kappa beta + sigma^2 beta^2 / 2,
// alpha' = kappa theta beta + l (1 / (1 - mu beta) - 1), alpha(0) = beta(0) = 0, by a
// Taylor-series method of order 40: the series coefficients follow from the equations
// themselves, and each step is short against the series' radius of convergence.
inline cplx psi_ode(cplx u, const Model& p) {
  const int order = 40;
  const real kappa = p.kappa, theta = p.theta, s2 = real(p.sigma) * p.sigma, l = p.l,
             mu = p.mu, T = p.T;
  const real rate = cabsq(csqrtq(kappa * kappa - 2 * s2 * u)) + fabsq(kappa) + 1 +
                    sqrtq(cabsq(u) * (s2 + mu * mu));
  const int steps = std::max(1, int(ceilq(T * rate / real(0.05))));
  const real h = T / steps;
  cplx alpha = 0, beta = 0;
  std::vector<cplx> b(order + 1), q(order + 1), a(order + 1);
  for (int s = 0; s < steps; ++s) {
    b[0] = beta;
    a[0] = alpha;
    q[0] = 1 / (1 - mu * beta);  // q = 1 / (1 - mu beta): q (1 - mu beta) = 1
    for (int n = 0; n < order; ++n) {
      cplx sq = 0, conv = 0;
      for (int i = 0; i <= n; ++i) sq += b[i] * b[n - i];
      b[n + 1] = ((n == 0 ? u : cplx(0)) - kappa * b[n] + s2 / 2 * sq) / real(n + 1);
      if (n > 0) {
        for (int i = 1; i <= n; ++i) conv += b[i] * q[n - i];
        q[n] = mu * conv * q[0];
      }
      a[n + 1] = (kappa * theta * b[n] + l * (q[n] - (n == 0 ? cplx(1) : cplx(0)))) / real(n + 1);
    }
    cplx nb = 0, na = 0;
    for (int n = order; n >= 0; --n) {
      nb = nb * h + b[n];
      na = na * h + a[n];
    }
    beta = nb;
    alpha = na;
  }
  return alpha + beta * real(p.x0);
}

// Distribution of the number of defaults of independent names with default probabilities
// p, all terms kept.
inline std::vector<real> poisson_binomial(const std::vector<real>& p) {
  std::vector<real> d(p.size() + 1, 0);
  d[0] = 1;
  for (std::size_t j = 0; j < p.size(); ++j)
    for (std::size_t k = j + 1; k-- > 0;) d[k + 1] += p[j] * d[k], d[k] *= 1 - p[j];
  return d;
}

}  // namespace qref
