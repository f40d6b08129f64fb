// V = cirjump_timed_c(x0, kappa, theta, sigma, l, mu, u, times[, 'Accuracy', mode])
#include "gateways/per_name_arguments.h"
#include "transforms/cirjump_timed.h"

HOST_GATEWAY(cirjump_timed_c, host::accuracy_option | host::shares_work, PER_NAME_ARGUMENTS,
             "u", "times") {
  enum { IN_X0, IN_KAPPA, IN_THETA, IN_SIGMA, IN_L, IN_MU, IN_U, IN_TIMES, N_IN };
  enum { OUT_V };

  const Accuracy accuracy = call.accuracy();
  call.outputs_at_most(1);
  const gateway::NameParameters p = gateway::name_parameters(call);
  const std::uint32_t m = p.m;
  const double* u = gateway::per_name(call, IN_U, m);
  const host::Arg times = call.input(IN_TIMES, host::Read::in_place);
  // Row i of the result reads TIMES(i, :) with m rows per column: any other row count
  // would read times of the wrong names, past its end, or leave rows unread. With no
  // names nothing of it is read.
  const std::uint32_t n = times.cols;
  static const char times_need[] = "must be %u-by-n (one row of times per row of X0)";
  if (m != 0 && !times.empty() && times.rows != m)
    call.fail_shape(times, "badShape", times_need, m);
  // Columns but no rows: times that are not there.
  call.need_elements(times, static_cast<std::uint64_t>(m) * n, times_need, m);
  // The result is laid out as TIMES is.
  double* v = call.output(OUT_V, m, n, times.row_major);
  // An empty result has no data to point into and nothing to compute.
  if (static_cast<std::uint64_t>(m) * n == 0) return;
  const unsigned workers = call.workers();
  const std::int32_t mi = static_cast<std::int32_t>(m), ni = static_cast<std::int32_t>(n);
  call.run([&] {
    if (times.row_major)
      cirjump_timed_rows_parallel(p.x0, times.re, p.kappa, p.theta, p.sigma, p.l, p.mu, v, u,
                                  mi, ni, accuracy, workers);
    else
      cirjump_timed_parallel(p.x0, times.re, p.kappa, p.theta, p.sigma, p.l, p.mu, v, u, mi,
                             ni, accuracy, workers);
  });
}
