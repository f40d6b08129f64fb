// The defined steps of the real-argument transform M(t) = E[exp(u * integral of X over
// [0, t])] of a jump-CIR intensity X per name, from the closed form exp(alpha(t) + beta(t)
// * x0): the per-name constants and the evaluation at a chunk of times, which the
// quarterly grids (transforms/cirjump_quarterly.h) and the caller's times
// (transforms/cirjump_timed.h) share, so their values agree bit for bit wherever they
// evaluate the same name at the same time.
#pragma once

#include <cmath>

// The floored volatility of the defined steps.
inline double mgf_floored(double sigma) { return sigma > 1e-5 ? sigma : 1e-5; }

// Constants of one name, fixed before its time loop. c1 + d1 and c2 + d2 are kept as
// formed here; the time loop divides by them as they stand.
struct MgfName {
  double gamma, c1, d1, c2, d2, A1, A2, A3, c1d1, c2d2;
};

// The volatility is floored at 1e-5 on a local value (a NaN volatility also becomes
// 1e-5); the caller's array is never touched. The groupings are part of the result:
// 2 * s^2 * u is (2 * (s * s)) * u, A2 is (l * (...)) / ((-gamma * c2) * d2), A3 is
// ((l / c2) - l) + (kappa * theta) / c1.
inline MgfName mgf_name(double kappa, double theta, double sigma, double l, double mu, double u) {
  const double s = mgf_floored(sigma);
  MgfName k;
  k.gamma = std::sqrt(kappa * kappa - 2.0 * (s * s) * u);
  k.c1 = (k.gamma + kappa) / (2.0 * u);
  k.d1 = (k.gamma - kappa) / (2.0 * u);
  k.c2 = 1.0 - mu / k.c1;
  k.d2 = (mu + k.d1) / k.c1;
  k.A1 = -2.0 * kappa * theta / (s * s);
  k.A2 = l * (k.c2 * k.d1 / k.c1 - k.d2) / (-k.gamma * k.c2 * k.d2);
  k.A3 = l / k.c2 - l + kappa * theta / k.c1;
  k.c1d1 = k.c1 + k.d1;
  k.c2d2 = k.c2 + k.d2;
  return k;
}

// Times are evaluated in chunks of up to this many per call of mgf_chunk.
constexpr int kMgfChunk = 64;

// M(t) of one name at n <= kMgfChunk times t[c], into v[c]: two exponentials and two
// logarithms per time; alpha sums the two logarithm terms first, then adds A3 * t. Each
// step runs over the whole chunk before the next: every value is the same operations on
// the same operands as one time on its own would use, bit for bit, but the library calls
// of different times do not wait for each other and the arithmetic between them can run
// two times to an instruction.
inline void mgf_chunk(const MgfName& k, const double* t, int n, double x0, double* v) {
  double E[kMgfChunk], beta[kMgfChunk], r1[kMgfChunk], r2[kMgfChunk];
  for (int c = 0; c < n; ++c) E[c] = std::exp(-k.gamma * t[c]);
  for (int c = 0; c < n; ++c) {
    // Keep the operand order E * d1: where both are NaN, the product carries E's NaN
    // (its sign included), and the defined results carry that one.
    const double D = k.c1 + E[c] * k.d1;
    beta[c] = (1.0 - E[c]) / D;
    r1[c] = D / k.c1d1;
    r2[c] = (k.c2 + k.d2 * E[c]) / k.c2d2;
  }
  for (int c = 0; c < n; ++c) r1[c] = std::log(r1[c]);
  for (int c = 0; c < n; ++c) r2[c] = std::log(r2[c]);
  for (int c = 0; c < n; ++c) {
    const double alpha = (k.A1 * r1[c] + k.A2 * r2[c]) + k.A3 * t[c];
    v[c] = std::exp(alpha + beta[c] * x0);
  }
}
