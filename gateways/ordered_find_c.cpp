// [found, pos] = ordered_find_c(a, b)
#include "host/host.h"
#include "utilities/ordered_find.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  enum { IN_A, IN_B, N_IN };
  enum { OUT_FOUND, OUT_POS };
  host::Call call("ordered_find_c", nlhs, plhs, nrhs, prhs);
  call.need_inputs(N_IN);
  call.outputs_at_most(2);
  const host::Arg a = call.input(IN_A, "A");
  const host::Arg b = call.input(IN_B, "B");
  call.need_vector(a, "the sorted query values");
  call.need_vector(b, "the sorted reference values");
  const std::uint32_t la = a.length();
  const std::uint32_t lb = b.length();

  double* found = call.output(OUT_FOUND, la, 1);
  double* pos = call.output(OUT_POS, la, 1);
  // With no reference values both outputs stay the zeros they were created as.
  if (lb != 0) ordered_find(found, pos, a.re, b.re, la, lb);
}
