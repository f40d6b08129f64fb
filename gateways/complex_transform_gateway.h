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

inline constexpr unsigned complex_transform_options =
    host::accuracy_option | host::shares_work | host::complex_first;

#define COMPLEX_TRANSFORM_ARGUMENTS "u_re", "u_im", "x0", "kappa", "theta", "sigma", "l", "mu", "T"

inline void complex_transform(host::Call& call, TransformVector transform) {
  enum { IN_U_RE, IN_U_IM, IN_X0, IN_KAPPA, IN_THETA, IN_SIGMA, IN_L, IN_MU, IN_T, N_IN };
  enum { OUT_RE, OUT_IM };

  const Accuracy accuracy = call.accuracy();
  call.outputs_at_most(2);
  const host::Arg u_re = call.input(IN_U_RE, host::Read::column);
  call.need_column(u_re, "an M-by-1 column", "one real part of u per result");
  const host::Arg u_im = call.input(IN_U_IM, host::Read::column);
  double param[N_IN] = {};
  for (int k = IN_X0; k < N_IN; ++k) param[k] = call.scalar(k);
  // One result per row of U_RE; an M-by-0 U_RE holds nothing to transform.
  const std::uint32_t m = u_re.empty() ? 0 : u_re.rows;
  call.need_length(u_im, m, "one per row of U_RE");

  const host::ComplexOut out = call.output_complex_parts(OUT_RE, OUT_IM, m);
  const unsigned workers = call.workers();
  call.run([&] {
    transform({out.re, out.stride}, {out.im, out.stride}, {u_re.re, u_re.stride},
              {u_im.re, u_im.stride}, &param[IN_X0], &param[IN_KAPPA], &param[IN_THETA],
              &param[IN_SIGMA], &param[IN_L], &param[IN_MU], &param[IN_T], m, accuracy,
              workers);
  });
}

}  // namespace gateway
