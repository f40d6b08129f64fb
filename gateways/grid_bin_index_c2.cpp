// idx = grid_bin_index_c2(h, count, breaks)
#include "gateways/grid_gateway.h"
#include "utilities/grid_bin_index.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  enum { IN_H, IN_COUNT, IN_BREAKS, N_IN };
  enum { OUT_IDX };
  host::Call call("grid_bin_index_c2", nlhs, plhs, nrhs, prhs);
  call.need_inputs(N_IN);
  call.outputs_at_most(1);
  const double h = call.scalar(IN_H, "H");
  const std::int32_t count = gateway::grid_points(call, IN_COUNT);
  const host::Arg breaks = call.input(IN_BREAKS, "BREAKS");
  const std::uint32_t n = gateway::break_count(call, breaks);

  std::int32_t* idx = call.output_int32_column(OUT_IDX, count);
  grid_bin_index(idx, &h, breaks.re, count, n);
}
