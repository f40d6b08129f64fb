// peak = running_peak_c(x)
#include "host/host.h"
#include "utilities/running_peak.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  enum { IN_X, N_IN };
  enum { OUT_PEAK };

  host::Call call("running_peak_c", nlhs, plhs, nrhs, prhs);
  call.need_inputs(N_IN);
  call.outputs_at_most(1);
  const host::Arg x = call.input(IN_X, "X");

  // Every dimension of X, N-d included: the kernel sees rows by the product of the rest.
  double* peak = call.output_shaped_as(OUT_PEAK, x);
  // 0-by-n and m-by-0 hold nothing: the empty result of the same shape.
  if (x.empty()) return;
  running_peak(x.re, peak, x.rows, x.cols);
}
