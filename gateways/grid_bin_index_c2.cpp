// idx = grid_bin_index_c2(h, count, breaks)
#include "gateways/grid_gateway.h"
#include "utilities/grid_bin_index.h"

HOST_GATEWAY(grid_bin_index_c2, host::no_options, "h", "count", "breaks") {
  enum { IN_H, IN_COUNT, IN_BREAKS, N_IN };
  enum { OUT_IDX };
  call.need_inputs();
  call.outputs_at_most(1);
  const double h = call.scalar(IN_H);
  // A COUNT of 7.9 gives 7 points and -3 gives 0, so the output size below is never negative.
  const std::int32_t count = gateway::grid_points(call, IN_COUNT);
  const host::Arg breaks = call.input(IN_BREAKS, host::Read::vector);
  const std::uint32_t n = gateway::break_count(call, breaks);
  // Bin indices are signed 32-bit, hence the limit break_count puts on n.
  std::int32_t* idx = call.output_int32_column(OUT_IDX, count);
  call.run_brief([&] { grid_bin_index(idx, &h, breaks.re, count, n); });
}
