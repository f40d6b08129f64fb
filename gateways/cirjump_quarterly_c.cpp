// V = cirjump_quarterly_c(x0, kappa, theta, sigma, l, mu, T, u)
#include "gateways/per_name_arguments.h"
#include "transforms/cirjump_mgf.h"
#include "transforms/transform_calls.h"

namespace {
constexpr const char* fn = "cirjump_quarterly_c";
}

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  enum { IN_X0, IN_KAPPA, IN_THETA, IN_SIGMA, IN_L, IN_MU, IN_T, IN_U, N_IN };
  enum { OUT_V };

  host::Call call(fn, nlhs, plhs, nrhs, prhs);
  call.need_inputs(N_IN);
  call.outputs_at_most(1);
  const host::Arg x0 = call.input(IN_X0, "X0");
  const std::uint32_t m = gateway::name_count(call, x0);
  const double* kappa = gateway::per_name(call, IN_KAPPA, "KAPPA", m);
  const double* theta = gateway::per_name(call, IN_THETA, "THETA", m);
  const double* sigma = gateway::per_name(call, IN_SIGMA, "SIGMA", m);
  const double* l = gateway::per_name(call, IN_L, "L", m);
  const double* mu = gateway::per_name(call, IN_MU, "MU", m);
  const double* T = gateway::per_name(call, IN_T, "T", m);
  const double* u = gateway::per_name(call, IN_U, "U", m);

  // A NaN maturity takes over the running maximum and the next maturity replaces it, so
  // only a final maximum that is NaN, infinite or past the 32-bit quarter count leaves no
  // grid to give.
  std::int32_t ncols = 0;
  if (!cirjump_quarter_count(T, m, &ncols))
    call.fail("badMaturity",
              "%s: the largest maturity in T must be finite and at most 536870911.75 years, so "
              "that its quarters fit a 32-bit count.",
              fn);

  // The output comes before the scratch, so a too-large result fails with nothing of
  // ours to release.
  double* v = call.output(OUT_V, m, static_cast<std::uint32_t>(ncols));
  // An empty result has no data to point into and nothing to compute.
  if (static_cast<std::uint64_t>(m) * static_cast<std::uint32_t>(ncols) == 0) return;
  double* grid_start = call.scratch<double>(m);
  cirjump_grid_starts(grid_start, T, m);
  cirjump_quarterly_parallel(x0.re, grid_start, kappa, theta, sigma, l, mu, v,
                             static_cast<std::int32_t>(m), ncols, u, host::thread_count());
  call.release(grid_start);
}
