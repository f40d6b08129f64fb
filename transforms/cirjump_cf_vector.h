// The complex transforms over a vector of arguments, as their deliverables compute them:
// each element through the element step of transforms/cirjump_cf.h, its guard's quick
// test run on blocks of elements at once, and the near-origin band answered without the
// exponent.
// `workers` is how many threads a call may use, the calling thread included (1 runs it on
// the calling thread alone, 0 allows one per hardware thread: parallel/parallel.h); every
// bit is the same for every worker count.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "transforms/accuracy.h"
#include "transforms/cirjump_guard.h"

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

// Whether both parts of u lie within the near-origin band, strictly (a NaN part is never
// near the origin). There the exponent would divide by 2u, so the vector steps below give
// the value at the origin instead, unless it could be off by more than the guard's
// tolerance (then the cancellation-free form).
inline bool cirjump_near_origin(double u_re, double u_im) {
  return std::fabs(u_re) < 1e-10 && std::fabs(u_im) < 1e-10;
}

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

namespace guard {

// quick[i] = quick_test(ure[i], uim[i], the call's parameters) for i < n, as the vector
// steps above run it: `lanes` elements to
// an instruction (4 AVX, 2 SSE2, the rest one at a time), 0 the widest this build and
// processor have. False, with nothing written, when asked for lanes they do not have.
bool quick_block(const QuickCall& c, const double* ure, const double* uim, std::size_t n,
                 bool* quick, int lanes = 0);

}  // namespace guard
