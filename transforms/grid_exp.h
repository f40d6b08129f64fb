// The complex exponential of R_j + i I_j over a grid of values, parts in separate arrays.
#pragma once

#include <cstdint>

// z_re[j] <- e cos(I_j), z_im[j] <- e sin(I_j) with e = exp(R_j) evaluated once, for
// j < count; no special case for any value.
void grid_exp(double* z_re, double* z_im, const double* r, const double* im, std::int32_t count);

// Everything gridded_cf_c computes after its checks, for count > 0 points and two curves of
// n >= 2 breaks: the piece indices of both curves (into idx_re, idx_im), their values (into
// r, im) and the complex exponential (into z_re, z_im), with the points shared out over up
// to `workers` threads (1: the calling thread only; 0: one per hardware thread). Every bit
// is the same for every worker count.
void gridded_cf(double* z_re, double* z_im, double* r, double* im, std::int32_t* idx_re,
                std::int32_t* idx_im, const double* step, const double* breaks_re,
                const double* coefs_re, const double* breaks_im, const double* coefs_im,
                std::int32_t count, std::uint32_t n, unsigned workers);

// About 50 ns a point: a worker for every 2048 points.
inline constexpr std::uint64_t gridded_cf_points_per_worker = 2048;
