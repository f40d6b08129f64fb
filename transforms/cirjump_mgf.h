// Real-argument transform M(t) = E[exp(u * integral of X over [0, t])] of a jump-CIR
// intensity X per name, from the closed form exp(alpha(t) + beta(t) * x0): on quarterly
// grids aligned on each name's maturity, and at times the caller gives. Both share the
// per-name constants and the evaluation at one time below, so their values agree bit
// for bit wherever they evaluate the same name at the same time.
#pragma once

#include <cmath>
#include <cstdint>

#include "transforms/accuracy.h"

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

// How one name's row is computed: by the defined steps (mgf_name, mgf_chunk), or by the
// cancellation-free form at s2 = s^2, with s the floored volatility in the defined mode
// (a name the guard of transforms/cirjump_accurate.h does not trust) and sigma itself
// with full accuracy.
struct MgfRow {
  bool accurate;
  double s2;
};
MgfRow mgf_row(double u, double kappa, double theta, double sigma, double l, double mu,
               Accuracy accuracy);

// V at the n times t[c] of one name by the cancellation-free form.
void mgf_accurate(const MgfRow& r, double u, double x0, double kappa, double theta, double l,
                  double mu, const double* t, int n, double* v);

// V(i, j) at out[i + m*j] for t = grid_start[i] + 0.25 * j, j < ncols. A name whose u
// lies strictly inside (-1e-10, 1e-10) gets a row of 1.0 whatever its parameters.
void cirjump_quarterly_c(const double* x0, const double* grid_start, const double* kappa,
                         const double* theta, const double* sigma, const double* l,
                         const double* mu, double* out, std::int32_t m, std::int32_t ncols,
                         const double* u, Accuracy accuracy);

// V(i, j) at out[i + m*j] for t = times[i + m*j], j < n. Every u goes through the closed
// form except u == 0 exactly, where it is 0/0 and the row is its true value 1.0. With
// Accuracy::full every row but u == 0 takes the cancellation-free form, with no floor on
// sigma; for cirjump_quarterly_c the band is then u == 0 alone too.
void cirjump_timed_c(const double* x0, const double* times, const double* kappa,
                     const double* theta, const double* sigma, const double* l, const double* mu,
                     double* out, const double* u, std::int32_t m, std::int32_t n,
                     Accuracy accuracy);

// The same with the names (and, for few names, their times) shared out over up to
// `workers` threads (1: the calling thread only; 0: one per hardware thread). Every
// value is computed as above, so every bit is the same for every worker count.
void cirjump_quarterly_parallel(const double* x0, const double* grid_start, const double* kappa,
                                const double* theta, const double* sigma, const double* l,
                                const double* mu, double* out, std::int32_t m,
                                std::int32_t ncols, const double* u, Accuracy accuracy,
                                unsigned workers);
void cirjump_timed_parallel(const double* x0, const double* times, const double* kappa,
                            const double* theta, const double* sigma, const double* l,
                            const double* mu, double* out, const double* u, std::int32_t m,
                            std::int32_t n, Accuracy accuracy, unsigned workers);
// cirjump_timed_parallel over row-major m-by-n TIMES and OUT (name i's times contiguous,
// at times[i * n + j]), as a host with C-ordered arrays holds them; the same values.
void cirjump_timed_rows_parallel(const double* x0, const double* times, const double* kappa,
                                 const double* theta, const double* sigma, const double* l,
                                 const double* mu, double* out, const double* u, std::int32_t m,
                                 std::int32_t n, Accuracy accuracy, unsigned workers);

// How the per-name transforms cut their work: units of one name by up to mgf_block_columns
// times, a worker for every mgf_cells_per_worker name-by-time cells (about 40 ns each).
inline constexpr std::int32_t mgf_block_columns = 256;
inline constexpr std::uint64_t mgf_cells_per_worker = 4096;
