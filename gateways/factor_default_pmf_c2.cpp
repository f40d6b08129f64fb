// P = factor_default_pmf_c2(a, w, x): the (n + 1)-by-1 distribution of the number of
// defaults given the factor value x, n = columns of w.
#include "distributions/factor_default_pmf.h"
#include "gateways/portfolio_arguments.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  enum { IN_A, IN_W, IN_X, N_IN };
  enum { OUT_P };
  host::Call call("factor_default_pmf_c2", nlhs, plhs, nrhs, prhs);
  call.need_inputs(N_IN);
  call.outputs_at_most(1);
  const host::Arg a = call.input(IN_A, "A");
  const host::Arg w = call.input(IN_W, "W");
  const double x = call.scalar(IN_X, "X");
  const std::uint32_t n = gateway::portfolio_names(call, a, w);

  double* out_p = call.output(OUT_P, static_cast<std::uint64_t>(n) + 1, 1);
  double* p = call.scratch<double>(n);
  call.run([&] { factor_default_pmf(out_p, a.re, w.re, &x, n, p); });
}
