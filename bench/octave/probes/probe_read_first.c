/* probe_read_first(x): returns x(1). Times what passing an argument into an extension
   costs, apart from any work on its data. */
#include "mex.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  (void)nlhs;
  (void)nrhs;
  const double* x = mxGetPr(prhs[0]);
  plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
  mxGetPr(plhs[0])[0] = x[0];
}
