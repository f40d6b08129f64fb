// v = grid_poly3_c2(h, count, breaks, coefs)
#include "gateways/grid_gateway.h"
#include "utilities/grid_poly3.h"

HOST_GATEWAY(grid_poly3_c2, host::shares_work, "h", "count", "breaks", "coefs") {
  enum { IN_H, IN_COUNT, IN_BREAKS, IN_COEFS, N_IN };
  enum { OUT_V };
  call.need_inputs();
  call.outputs_at_most(1);
  const double h = call.scalar(IN_H);
  const std::int32_t count = gateway::grid_points(call, IN_COUNT);
  const host::Arg breaks = call.input(IN_BREAKS, host::Read::vector);
  const host::Arg coefs = call.input(IN_COEFS, host::Read::matrix);
  // Five breaks need 4-by-4 coefficients, 16 values, checked before any output or scratch is
  // requested.
  const std::uint32_t n = gateway::curve_breaks(call, breaks, coefs);
  double* v = call.output_row(OUT_V, count);
  if (count == 0) return;
  // One bin index per grid point, taken before the run starts.
  std::int32_t* idx = call.scratch<std::int32_t>(count);
  const unsigned workers = call.workers();
  call.run([&] {
    // The cast of n keeps its value because break_count refuses anything above 0x7fffffff.
    grid_poly3_curve(&h, v, breaks.re, coefs.re, idx, count, static_cast<std::int32_t>(n),
                     workers);
  });
}
