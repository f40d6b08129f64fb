// Whole-call steps of the transforms that every host binding runs the same way: the
// per-element loop of the complex transforms with their near-origin answer, the shared
// quarter grid of cirjump_quarterly_c, and the chain of kernels behind gridded_cf_c.
// Hosts check the arguments and create the outputs; these do the rest.
//
// `workers` is how many threads a call may use, the calling thread included: 1 runs it on
// the calling thread alone and starts no thread, N allows at most N, 0 one per hardware
// thread. Units of work are independent and each is computed the same way on any thread,
// so every bit is the same for every worker count; work too small to repay a thread's
// start stays on the calling thread whatever is allowed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "transforms/accuracy.h"

// Element i < m of a vector and its stride in doubles: 1 for separate arrays of parts, 2
// for interleaved complex values, 0 for one value taken by every element.
struct Strided {
  double* at;
  std::ptrdiff_t stride;
};
struct StridedIn {
  const double* at;
  std::ptrdiff_t stride;
};

// out[i] for i < m: the transform at u_re[i] + i u_im[i], or 1 + 0i (cf) / 0 + 0i (logcf)
// where both parts of u lie within the near-origin band. Parameters at element 0. With
// Accuracy::full every element goes through the cancellation-free form, and only u = 0
// itself gets the origin's value.
void cirjump_cf_vector(Strided out_re, Strided out_im, StridedIn u_re, StridedIn u_im,
                       const double* x0, const double* kappa, const double* theta,
                       const double* sigma, const double* l, const double* mu, const double* T,
                       std::uint32_t m, Accuracy accuracy, unsigned workers);
void cirjump_logcf_vector(Strided out_re, Strided out_im, StridedIn u_re, StridedIn u_im,
                          const double* x0, const double* kappa, const double* theta,
                          const double* sigma, const double* l, const double* mu,
                          const double* T, std::uint32_t m, Accuracy accuracy,
                          unsigned workers);

// About 300 ns an element: a worker for every 512 elements at most, some 150 us of work
// against a thread start of 15 to 25 us (more on a loaded machine: at 256 a worker, calls
// of 512 elements measured slower than on one thread).
inline constexpr std::uint64_t cirjump_elements_per_worker = 512;

// Columns of the shared quarter grid: ceil(4 Tmax) with Tmax the running maximum of T from
// 0 (a NaN takes over until the next maturity replaces it); 0 when that is not positive.
// False when it is NaN, infinite or past the signed 32-bit range (no grid to give).
bool cirjump_quarter_count(const double* T, std::uint32_t m, std::int32_t* ncols);

// The first grid time of each name, counted back from its maturity in quarters; a whole
// number of quarters starts at 0.25, not 0.
void cirjump_grid_starts(double* grid_start, const double* T, std::uint32_t m);

// The whole of cirjump_quarterly_c: V(i, j) at out[i + m*j] for i < m, j < ncols (the
// count cirjump_quarter_count gave), at the j-th time of name i's grid. `grid_start` is
// scratch of m doubles.
void cirjump_quarterly_grid(const double* x0, const double* kappa, const double* theta,
                            const double* sigma, const double* l, const double* mu,
                            const double* T, const double* u, double* out, std::uint32_t m,
                            std::int32_t ncols, double* grid_start, Accuracy accuracy,
                            unsigned workers);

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
