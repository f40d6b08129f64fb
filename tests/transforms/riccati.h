// Reference values for the jump-CIR transforms, independent of the closed forms: the
// model's Riccati equations integrated numerically.
#pragma once

#include <complex>

namespace riccati_ref {

struct Params {
  double x0, kappa, theta, sigma, l, mu, T;
};

// E[exp(u * integral of X over [0, T])] from beta' = u - kappa beta + sigma^2 beta^2 / 2,
// alpha' = kappa theta beta + l (1 / (1 - mu beta) - 1), alpha(0) = beta(0) = 0,
// integrated by classical Runge-Kutta in long double.
inline std::complex<double> riccati(std::complex<double> u, const Params& p, int steps = 20000) {
  using cld = std::complex<long double>;
  const cld U(u.real(), u.imag());
  const long double k = p.kappa, th = p.theta, s2 = (long double)p.sigma * p.sigma, l = p.l,
                    mu = p.mu;
  auto f = [&](cld b) { return U - k * b + s2 * b * b / 2.0L; };
  auto g = [&](cld b) { return k * th * b + l * (1.0L / (1.0L - mu * b) - 1.0L); };
  cld a = 0, b = 0;
  const long double h = (long double)p.T / steps;
  for (int i = 0; i < steps; ++i) {
    const cld k1 = f(b), j1 = g(b);
    const cld k2 = f(b + h / 2 * k1), j2 = g(b + h / 2 * k1);
    const cld k3 = f(b + h / 2 * k2), j3 = g(b + h / 2 * k2);
    const cld k4 = f(b + h * k3), j4 = g(b + h * k3);
    b += h / 6 * (k1 + 2.0L * k2 + 2.0L * k3 + k4);
    a += h / 6 * (j1 + 2.0L * j2 + 2.0L * j3 + j4);
  }
  const cld phi = std::exp(a + b * (long double)p.x0);
  return {(double)phi.real(), (double)phi.imag()};
}

}  // namespace riccati_ref
