/* probe_new_column(n): returns an n-by-1 column of zeros. Times what creating a result
   and handing it back costs, apart from any work on its data. */
#include "mex.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  (void)nlhs;
  (void)nrhs;
  plhs[0] = mxCreateDoubleMatrix((mwSize)mxGetScalar(prhs[0]), 1, mxREAL);
}
