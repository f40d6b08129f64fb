// The Python layer's broadcasting transforms (cirjump.transform): one element per name
// of a flattened broadcast, each the bits of the per-name transform. The layer broadcasts
// the arguments; these check the rows, create the result and run the broadcast drivers.
#include "gateways/python/batch_arguments.h"
#include "transforms/broadcast_transforms.h"
#include "transforms/quarter_grid.h"

namespace {

#define TRANSFORM_PARAMETERS "x0", "kappa", "theta", "sigma", "jump_rate", "jump_mean"

// The six model parameters, from argument `first` on, one value per element.
BroadcastParams parameters(const host::Call& call, int first, std::uint64_t count) {
  StridedIn p[6];
  for (int k = 0; k < 6; ++k) {
    const host::Arg r = call.input(first + k, host::Read::rows);
    gateway::need_batch(call, r, count);
    p[k] = gateway::strided(r);
  }
  BroadcastParams b{};
  b.x0 = p[0];
  b.kappa = p[1];
  b.theta = p[2];
  b.sigma = p[3];
  b.l = p[4];
  b.mu = p[5];
  return b;
}

void complex_broadcast(host::Call& call, bool log_form) {
  const Accuracy accuracy = call.accuracy();
  const host::Arg u_re = call.input(0, host::Read::rows);
  const host::Arg u_im = call.input(1, host::Read::rows);
  const std::uint64_t count = u_re.rows;
  gateway::need_batch(call, u_im, count);
  BroadcastParams p = parameters(call, 2, count);
  const host::Arg T = call.input(8, host::Read::rows);
  gateway::need_batch(call, T, count);
  p.T = gateway::strided(T);
  p.u = p.T;  // not read by the complex transforms
  const host::ComplexOut out = call.output_complex_row(0, count);
  if (count == 0) return;
  const unsigned workers = call.workers();
  call.run([&] {
    cirjump_cf_broadcast({out.re, out.stride}, {out.im, out.stride}, gateway::strided(u_re),
                         gateway::strided(u_im), p, count, log_form, accuracy, workers);
  });
}

}  // namespace

HOST_GATEWAY(jump_cir_cf, host::accuracy_option | host::shares_work, "u_re", "u_im",
             TRANSFORM_PARAMETERS, "T") {
  complex_broadcast(call, false);
}

HOST_GATEWAY(jump_cir_logcf, host::accuracy_option | host::shares_work, "u_re", "u_im",
             TRANSFORM_PARAMETERS, "T") {
  complex_broadcast(call, true);
}

HOST_GATEWAY(jump_cir_mgf, host::accuracy_option | host::shares_work, TRANSFORM_PARAMETERS,
             "u", "t") {
  const Accuracy accuracy = call.accuracy();
  const host::Arg t = call.input(7, host::Read::rows);
  const std::uint64_t count = t.rows;
  BroadcastParams p = parameters(call, 0, count);
  const host::Arg u = call.input(6, host::Read::rows);
  gateway::need_batch(call, u, count);
  gateway::need_batch(call, t, count);
  p.u = gateway::strided(u);
  p.T = gateway::strided(t);
  double* out = call.output_column(0, count);
  if (count == 0) return;
  const unsigned workers = call.workers();
  call.run([&] { cirjump_timed_broadcast(out, p, count, accuracy, workers); });
}

HOST_GATEWAY(jump_cir_mgf_quarterly, host::accuracy_option | host::shares_work,
             TRANSFORM_PARAMETERS, "T", "u", "names") {
  const Accuracy accuracy = call.accuracy();
  const host::Arg T = call.input(6, host::Read::rows);
  const std::int32_t m = call.count(8);
  const std::uint64_t count = T.rows;
  if (m < 0 || (m == 0 ? count != 0 : count % static_cast<std::uint64_t>(m) != 0))
    call.fail("badShape", "the %llu names must be portfolios of %d.",
              static_cast<unsigned long long>(count), m);
  BroadcastParams p = parameters(call, 0, count);
  const host::Arg u = call.input(7, host::Read::rows);
  gateway::need_batch(call, u, count);
  p.u = gateway::strided(u);
  // The maturities fix the number of columns: read once into memory of this call, each
  // portfolio of m names counted as a call for that portfolio counts it.
  double* maturities = call.scratch<double>(count);
  for (std::uint64_t k = 0; k < count; ++k)
    maturities[k] = T.re[static_cast<std::ptrdiff_t>(k) * T.row_stride];
  std::int32_t ncols = 0;
  const std::uint64_t portfolios = m > 0 ? count / static_cast<std::uint64_t>(m) : 0;
  for (std::uint64_t b = 0; b < portfolios; ++b) {
    std::int32_t c = 0;
    if (!cirjump_quarter_count(maturities + b * static_cast<std::uint64_t>(m),
                               static_cast<std::uint32_t>(m), &c))
      call.fail("badMaturity",
                "the largest maturity in T must be finite and at most 536870911.75 years, so "
                "that its quarters fit a 32-bit count.");
    if (c > ncols) ncols = c;
  }
  p.T = {maturities, 1};
  double* out = call.output(0, count, static_cast<std::uint64_t>(ncols), true);
  if (count == 0 || ncols == 0) return;
  const unsigned workers = call.workers();
  call.run([&] { cirjump_quarterly_broadcast(out, p, count, ncols, accuracy, workers); });
}
