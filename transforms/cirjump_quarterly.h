// The real-argument transform of each name on a quarterly grid of its own, given where
// each name's grid starts (transforms/quarter_grid.h counts the columns and places the
// starts from the maturities).
#pragma once

#include <cstdint>

#include "transforms/accuracy.h"

// V(i, j) at out[i + m*j] for t = grid_start[i] + 0.25 * j, j < ncols. A name whose u
// lies strictly inside (-1e-10, 1e-10) gets a row of 1.0, or the cancellation-free form
// where 1.0 could be off by more than the guard's tolerance. With Accuracy::full every
// row but u == 0 (a row of 1.0) takes the cancellation-free form, with no floor on sigma.
void cirjump_quarterly(const double* x0, const double* grid_start, const double* kappa,
                       const double* theta, const double* sigma, const double* l,
                       const double* mu, double* out, std::int32_t m, std::int32_t ncols,
                       const double* u, Accuracy accuracy);

// cirjump_quarterly with the names (and, for few names, their times) shared out over up to
// `workers` threads (1: the calling thread only; 0: one per hardware thread). Every
// value is computed as above, so every bit is the same for every worker count.
void cirjump_quarterly_parallel(const double* x0, const double* grid_start, const double* kappa,
                                const double* theta, const double* sigma, const double* l,
                                const double* mu, double* out, std::int32_t m,
                                std::int32_t ncols, const double* u, Accuracy accuracy,
                                unsigned workers);
