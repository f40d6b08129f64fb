// The real-argument transform of each name at times the caller gives.
#pragma once

#include <cstdint>

#include "transforms/accuracy.h"

// V(i, j) at out[i + m*j] for t = times[i + m*j], j < n. Every u goes through the closed
// form except u == 0 exactly, where it is 0/0 and the row is its true value 1.0. With
// Accuracy::full every row but u == 0 takes the cancellation-free form, with no floor on
// sigma.
void cirjump_timed(const double* x0, const double* times, const double* kappa,
                   const double* theta, const double* sigma, const double* l, const double* mu,
                   double* out, const double* u, std::int32_t m, std::int32_t n,
                   Accuracy accuracy);

// cirjump_timed with the names (and, for few names, their times) shared out over up to
// `workers` threads (1: the calling thread only; 0: one per hardware thread). Every
// value is computed as above, so every bit is the same for every worker count.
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
