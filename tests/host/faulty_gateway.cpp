// A deliberately faulty gateway: each mode commits one fault the test host must catch.
#include "host_backend.h"

#if defined(_WIN32)
#define FAULTY_EXPORT __declspec(dllexport)
#else
#define FAULTY_EXPORT __attribute__((visibility("default")))
#endif

extern "C" FAULTY_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs,
                                          const mxArray* prhs[]) {
  const int mode = static_cast<int>(mxGetPr(prhs[0])[0]);
  volatile double sink = 0;
  switch (mode) {
    case 0:  // well behaved: one 2-by-1 output, scratch taken and given back
    {
      void* s = mxMalloc(16);
      mxFree(s);
      plhs[0] = mxCreateDoubleMatrix_700(2, 1, mxREAL);
      break;
    }
    case 1: sink = mxGetPr(prhs[0])[1]; break;                 // read one past a 1-by-1
    case 2: const_cast<double*>(mxGetPr(prhs[0]))[0] = 5; break;  // write an argument
    case 3: mxMalloc(8); break;                                // scratch never released
    case 4:                                                    // fill a slot not offered
      plhs[0] = mxCreateDoubleMatrix_700(1, 1, mxREAL);
      plhs[nlhs > 1 ? nlhs : 1] = mxCreateDoubleMatrix_700(1, 1, mxREAL);
      break;
    case 5: mxCreateDoubleMatrix_700(3, 3, mxREAL); break;     // array neither placed nor freed
    case 6: sink = mxGetM(prhs[nrhs]); break;                  // argument that was not passed
    case 7:                                                    // error after creating output
      plhs[0] = mxCreateDoubleMatrix_700(4, 1, mxREAL);
      mexErrMsgIdAndTxt("faulty:seven", "faulty: mode %d.", 7);
      break;
    case 8: sink = *mxGetPr(prhs[1]); break;                   // data of an empty array
    case 9: {                                                  // scratch is not zero
      auto* s = static_cast<double*>(mxMalloc(8 * sizeof(double)));
      plhs[0] = mxCreateDoubleMatrix_700(8, 1, mxREAL);
      for (int i = 0; i < 8; ++i) mxGetPr(plhs[0])[i] = s[i];
      mxFree(s);
      break;
    }
  }
  (void)sink;
}
