// The quarter grid shared by the names of cirjump_quarterly_c: how many columns it has,
// where each name's grid starts, and the whole call (the starts, then the values of
// transforms/cirjump_quarterly.h).
// `workers` is how many threads a call may use, the calling thread included (1 runs it on
// the calling thread alone, 0 allows one per hardware thread: parallel/parallel.h); every
// bit is the same for every worker count.
#pragma once

#include <cstdint>

#include "transforms/accuracy.h"

// Columns of the shared quarter grid: ceil(4 Tmax) with Tmax the running maximum of T from
// 0 (a NaN takes over until the next maturity replaces it); 0 when that is not positive.
// False when it is NaN, infinite or past the signed 32-bit range (no grid to give).
bool cirjump_quarter_count(const double* T, std::uint32_t m, std::int32_t* ncols);

// The first grid time of each name, counted back from its maturity in quarters; a whole
// number of quarters starts at 0.25, not 0.
void cirjump_grid_starts(double* grid_start, const double* T, std::uint32_t m);

// The whole of cirjump_quarterly_c's work: the grid starts, then V(i, j) at out[i + m*j]
// for i < m, j < ncols (the count cirjump_quarter_count gave), at the j-th time of name
// i's grid. `grid_start` is scratch of m doubles.
void cirjump_quarterly_grid(const double* x0, const double* kappa, const double* theta,
                            const double* sigma, const double* l, const double* mu,
                            const double* T, const double* u, double* out, std::uint32_t m,
                            std::int32_t ncols, double* grid_start, Accuracy accuracy,
                            unsigned workers);
