// P = factor_default_pmf_c2(a, w, x): the (n + 1)-by-1 distribution of the number of
// defaults given the factor value x, n = columns of w.
#include "distributions/factor_default_pmf.h"
#include "gateways/portfolio_arguments.h"

HOST_GATEWAY(factor_default_pmf_c2, host::no_options, "a", "w", "x") {
  enum { IN_A, IN_W, IN_X, N_IN };
  enum { OUT_P };
  call.need_inputs();
  call.outputs_at_most(1);
  const host::Arg a = call.input(IN_A, host::Read::vector);
  const host::Arg w = call.input(IN_W, host::Read::row);
  const double x = call.scalar(IN_X);
  const std::uint32_t n = gateway::portfolio_names(call, a, w);
  double* out_p = call.output_column(OUT_P, static_cast<std::uint64_t>(n) + 1);
  double* p = call.scratch<double>(n);
  call.run([&] { factor_default_pmf(out_p, a.re, w.re, &x, n, p); });
}
