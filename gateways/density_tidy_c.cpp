// tidy = density_tidy_c(density, step)
#include <cstring>

#include "host/host.h"
#include "utilities/density_tidy.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  enum { IN_DENSITY, IN_STEP, N_IN };
  enum { OUT_TIDY };

  host::Call call("density_tidy_c", nlhs, plhs, nrhs, prhs);
  call.need_inputs(N_IN);
  call.outputs_at_most(1);
  const host::Arg density = call.input(IN_DENSITY, "DENSITY");
  call.need_vector(density, "density values on a uniform grid");
  const double step = call.scalar(IN_STEP, "STEP");
  // The larger dimension; 0 for any shape without elements (1-by-0 included).
  const std::uint32_t len = density.length();

  double* tidy = call.output(OUT_TIDY, density.rows, density.cols);
  if (density.empty()) return;
  std::memcpy(tidy, density.re, static_cast<std::size_t>(density.numel) * sizeof(double));
  density_tidy(tidy, &step, len);
}
