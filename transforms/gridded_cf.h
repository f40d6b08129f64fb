// The chain of kernels behind gridded_cf_c: the piece index of every grid point on two
// cubic curves (utilities/grid_bin_index.h), their values (utilities/grid_poly3.h) and
// the complex exponential of the pair (transforms/grid_exp.h).
// `workers` is how many threads a call may use, the calling thread included (1 runs it on
// the calling thread alone, 0 allows one per hardware thread: parallel/parallel.h); every
// bit is the same for every worker count.
#pragma once

#include <cstddef>
#include <cstdint>

// Elements gridded_cf for `count` points needs in each of its two scratch arrays: the
// values of both cubics, and the piece index of every point on both.
inline std::uint64_t gridded_cf_scratch(std::int32_t count) {
  return 2 * static_cast<std::uint64_t>(count > 0 ? count : 0);
}

// z_j = exp(R_j) (cos I_j + i sin I_j) for the cubics (breaks_re, coefs_re) and
// (breaks_im, coefs_im), n breaks each, on x_j = j h, j < count (count > 0), the parts of
// z_j at z_re[j * z_stride] and z_im[j * z_stride]. `values` and `pieces` each hold
// gridded_cf_scratch(count) elements.
void gridded_cf(double* z_re, double* z_im, std::ptrdiff_t z_stride, const double* h,
                const double* breaks_re, const double* coefs_re, const double* breaks_im,
                const double* coefs_im, std::int32_t count, std::uint32_t n, double* values,
                std::int32_t* pieces, unsigned workers);

// About 30 ns a point: a worker for every 4096 points at most (some 120 us of work).
inline constexpr std::uint64_t gridded_cf_points_per_worker = 4096;
