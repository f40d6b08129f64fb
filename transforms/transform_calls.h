// Whole-call steps of the transforms that every host binding runs the same way: the
// per-element loop of the complex transforms with their near-origin answer, the shared
// quarter grid of cirjump_quarterly_c, and the chain of kernels behind gridded_cf_c.
// Hosts check the arguments and create the outputs; these do the rest.
#pragma once

#include <cstddef>
#include <cstdint>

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
// where both parts of u lie within the near-origin band. Parameters at element 0.
void cirjump_cf_vector(Strided out_re, Strided out_im, StridedIn u_re, StridedIn u_im,
                       const double* x0, const double* kappa, const double* theta,
                       const double* sigma, const double* l, const double* mu, const double* T,
                       std::uint32_t m);
void cirjump_logcf_vector(Strided out_re, Strided out_im, StridedIn u_re, StridedIn u_im,
                          const double* x0, const double* kappa, const double* theta,
                          const double* sigma, const double* l, const double* mu,
                          const double* T, std::uint32_t m);

// Columns of the shared quarter grid: ceil(4 Tmax) with Tmax the running maximum of T from
// 0 (a NaN takes over until the next maturity replaces it); 0 when that is not positive.
// False when it is NaN, infinite or past the signed 32-bit range (no grid to give).
bool cirjump_quarter_count(const double* T, std::uint32_t m, std::int32_t* ncols);

// The first grid time of each name, counted back from its maturity in quarters; a whole
// number of quarters starts at 0.25, not 0.
void cirjump_grid_starts(double* grid_start, const double* T, std::uint32_t m);

// Scratch doubles gridded_cf for `count` points needs.
inline std::uint64_t gridded_cf_scratch(std::int32_t count) {
  return 3 * static_cast<std::uint64_t>(count > 0 ? count : 0);
}

// z_j = exp(R_j) (cos I_j + i sin I_j) for the cubics (breaks_re, coefs_re) and
// (breaks_im, coefs_im), n breaks each, on x_j = j h, j < count (count > 0), the parts of
// z_j at z_re[j * z_stride] and z_im[j * z_stride]. `block` holds gridded_cf_scratch(count)
// doubles.
void gridded_cf(double* z_re, double* z_im, std::ptrdiff_t z_stride, const double* h, const double* breaks_re,
                const double* coefs_re, const double* breaks_im, const double* coefs_im,
                std::int32_t count, std::uint32_t n, double* block);
