// The transforms over broadcast parameters: element k of a call takes every argument at
// its own element, `at + k * stride` (a stride of 0 gives every element the same value),
// and gets exactly the value the per-name calls give for those arguments, whichever
// thread computes it. Hosts broadcast the arguments, check them and create the outputs.
#pragma once

#include <cstdint>

#include "transforms/accuracy.h"
#include "transforms/cirjump_cf_vector.h"

// The jump-CIR parameters of one element and, for the per-name transforms, its u and
// its time (the maturity T for the quarterly grid, a time for the timed transform).
struct BroadcastParams {
  StridedIn x0, kappa, theta, sigma, l, mu;
  StridedIn T;  // T of the complex transforms and of the quarterly grid; times of timed
  StridedIn u;  // u of the per-name transforms (unused by the complex ones)
};

// The complex transform (log_form false) or its exponent (true) at u_re[k] + i u_im[k],
// k < count, into out_re[k], out_im[k]; as cirjump_cf_vector / cirjump_logcf_vector.
void cirjump_cf_broadcast(Strided out_re, Strided out_im, StridedIn u_re, StridedIn u_im,
                          const BroadcastParams& p, std::uint64_t count, bool log_form,
                          Accuracy accuracy, unsigned workers);

// M(t) at the time p.T[k] of the name p.*[k], k < count, into out[k]; as cirjump_timed.
void cirjump_timed_broadcast(double* out, const BroadcastParams& p, std::uint64_t count,
                             Accuracy accuracy, unsigned workers);

// The quarterly grid of the name p.*[k] (maturity p.T[k]) with ncols columns, k < count,
// into the contiguous row out[k * ncols ...]; as cirjump_quarterly_c.
void cirjump_quarterly_broadcast(double* out, const BroadcastParams& p, std::uint64_t count,
                                 std::int32_t ncols, Accuracy accuracy, unsigned workers);
