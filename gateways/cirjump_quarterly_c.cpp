// V = cirjump_quarterly_c(x0, kappa, theta, sigma, l, mu, T, u[, 'Accuracy', mode])
#include "gateways/per_name_arguments.h"
#include "transforms/quarter_grid.h"

HOST_GATEWAY(cirjump_quarterly_c, host::accuracy_option | host::shares_work,
             PER_NAME_ARGUMENTS, "T", "u") {
  enum { IN_X0, IN_KAPPA, IN_THETA, IN_SIGMA, IN_L, IN_MU, IN_T, IN_U, N_IN };
  enum { OUT_V };

  const Accuracy accuracy = call.accuracy();
  call.outputs_at_most(1);
  const gateway::NameParameters p = gateway::name_parameters(call);
  const std::uint32_t m = p.m;
  const double* T = gateway::per_name(call, IN_T, m);
  const double* u = gateway::per_name(call, IN_U, m);

  // A NaN maturity takes over the running maximum and the next maturity replaces it, so
  // only a final maximum that is NaN, infinite or past the 32-bit quarter count leaves no
  // grid to give.
  std::int32_t ncols = 0;
  if (!cirjump_quarter_count(T, m, &ncols))
    call.fail("badMaturity",
              "the largest maturity in T must be finite and at most 536870911.75 years, so "
              "that its quarters fit a 32-bit count.");

  double* v = call.output(OUT_V, m, static_cast<std::uint32_t>(ncols));
  // An empty result has no data to point into and nothing to compute.
  if (static_cast<std::uint64_t>(m) * static_cast<std::uint32_t>(ncols) == 0) return;
  double* grid_start = call.scratch<double>(m);
  const unsigned workers = call.workers();
  call.run([&] {
    cirjump_quarterly_grid(p.x0, p.kappa, p.theta, p.sigma, p.l, p.mu, T, u, v, m, ncols,
                           grid_start, accuracy, workers);
  });
}
