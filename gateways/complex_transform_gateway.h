// The gateway shared by the two complex-argument transforms: same nine arguments and
// 'Accuracy' option, same two real outputs, filled by the transform's vector step
// (near-origin band included).
#pragma once

#include "host/host.h"
#include "transforms/cirjump_cf_vector.h"

namespace gateway {

using TransformVector = void (*)(Strided, Strided, StridedIn, StridedIn, const double*,
                                 const double*, const double*, const double*, const double*,
                                 const double*, const double*, std::uint32_t, Accuracy,
                                 unsigned);

inline void complex_transform(const char* function, TransformVector transform, int nlhs,
                              mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  enum { IN_U_RE, IN_U_IM, IN_X0, IN_KAPPA, IN_THETA, IN_SIGMA, IN_L, IN_MU, IN_T, N_IN };
  enum { OUT_RE, OUT_IM };
  static const char* const param_names[N_IN] = {"U_RE",  "U_IM", "X0", "KAPPA", "THETA",
                                                "SIGMA", "L",    "MU", "T"};

  host::Call call(function, nlhs, plhs, nrhs, prhs);
  const Accuracy accuracy = call.accuracy(N_IN);
  call.outputs_at_most(2);
  const host::Arg u_re = call.input(IN_U_RE, param_names[IN_U_RE]);
  call.need_column(u_re, "an M-by-1 column", "one real part of u per result");
  const host::Arg u_im = call.input(IN_U_IM, param_names[IN_U_IM]);
  const double* param[N_IN] = {};
  for (int k = IN_X0; k < N_IN; ++k) {
    const host::Arg p = call.input(k, param_names[k]);
    if (p.empty()) call.fail("emptyInput", "%s must not be empty.", p.name);
    param[k] = p.re;
  }
  // One result per row of U_RE; an M-by-0 U_RE holds nothing to transform.
  const std::uint32_t m = u_re.empty() ? 0 : u_re.rows;
  call.need_elements(u_im, m, "must have at least %u elements, one per row of U_RE", m);

  double* out_re = call.output(OUT_RE, m, 1);
  double* out_im = call.output(OUT_IM, m, 1);
  const unsigned workers = host::thread_count();
  call.run([&] {
    transform({out_re, 1}, {out_im, 1}, {u_re.re, 1}, {u_im.re, 1}, param[IN_X0],
              param[IN_KAPPA], param[IN_THETA], param[IN_SIGMA], param[IN_L], param[IN_MU],
              param[IN_T], m, accuracy, workers);
  });
}

}  // namespace gateway
