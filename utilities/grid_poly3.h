// Piecewise-cubic evaluation on the uniform grid x_j = (double)j * h: point j uses piece
// k = idx[j] - 1, P_k(x) = ((a_k0 d + a_k1) d + a_k2) d + a_k3 with d = x - breaks[k].
#pragma once

#include <cstdint>

// out[0 .. count-1] <- curve values. coefs is column-major with n - 1 rows (coefficient c
// of piece k at k + (n - 1) c, cubic first); every idx[j] must lie in 1 .. n - 1.
// Only step[0] is read. The step by pointer and before the output: the kernel interface's
// order, kept by every caller.
void grid_poly3(const double* step, double* out, const double* breaks, const double* coefs,
                const std::int32_t* idx, std::int32_t count, std::int32_t n);

// Points begin .. end-1 of grid_poly3 (point j still at x_j = j * h).
void grid_poly3_range(const double* step, double* out, const double* breaks, const double* coefs,
                      const std::int32_t* idx, std::int32_t begin, std::int32_t end, std::int32_t n);

// The whole curve as the grid_poly3_c2 deliverable computes it: the piece indices
// (grid_piece_index, into idx: count integers of scratch) and then the values, with the
// points shared out over up to `workers` threads (1: the calling thread only; 0: one per
// hardware thread). Every bit is the same for every worker count. n >= 2.
void grid_poly3_curve(const double* step, double* out, const double* breaks, const double* coefs,
                      std::int32_t* idx, std::int32_t count, std::int32_t n, unsigned workers);

// Points per worker and per range below which a split does not pay (the pass and the
// evaluation cost about 3 ns a point: a worker for some 150 us of work).
inline constexpr std::uint64_t grid_poly3_points_per_worker = 65536;
inline constexpr std::int32_t grid_points_per_range = 4096;
