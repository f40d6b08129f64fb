// [first, last] = active_bounds_c(x, lo, hi)
#include "host/host.h"
#include "utilities/active_bounds.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  enum { IN_X, IN_LO, IN_HI, N_IN };
  enum { OUT_FIRST, OUT_LAST };

  host::Call call("active_bounds_c", nlhs, plhs, nrhs, prhs);
  call.need_inputs(N_IN);
  call.outputs_at_most(2);
  const host::Arg x = call.input(IN_X, "X");
  call.need_vector(x, "the sorted values");
  const double lo = call.scalar(IN_LO, "LO");
  const double hi = call.scalar(IN_HI, "HI");
  const std::uint32_t n = x.length();

  // Both created as 0: the kernel leaves `first` untouched when nothing qualifies.
  double* first = call.output(OUT_FIRST, 1, 1);
  double* last = call.output(OUT_LAST, 1, 1);
  if (n == 0) return;
  active_bounds(x.re, &lo, &hi, first, last, n);
}
