// MATLAB back end of the host layer: the thin adaptors the host layer calls, over our own
// declarations of the host's C interface (mx_api.h). Selected by the include path of the
// MATLAB builds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mx_api.h"

namespace host::backend {

// The host keeps the arrays it receives as they are.
inline constexpr unsigned result_copies = 0;

// The 32-bit-dims calls under the names Octave's interface gives them, so that the
// adaptors of backend_access.h are written once for both hosts.
using mwSize = int;
inline mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity flag) {
  return mxCreateDoubleMatrix_700(m, n, flag);
}
inline mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID cls,
                                     mxComplexity flag) {
  return mxCreateNumericArray_700(ndim, dims, cls, flag);
}
inline mwSize mxGetNumberOfDimensions(const mxArray* a) { return mxGetNumberOfDimensions_700(a); }
inline const mwSize* mxGetDimensions(const mxArray* a) { return mxGetDimensions_700(a); }

// The message as the caller sees it: "<function>: <text>".
[[noreturn]] inline void raise(const char* id, const char* function, const char* text) {
  mexErrMsgIdAndTxt(id, "%s: %s", function, text);
  __builtin_unreachable();
}

// The documented interface gives an extension no way to learn of a Ctrl-C: every call
// runs to its end.
inline constexpr bool can_interrupt = false;
inline bool interrupt_pending() { return false; }
inline void take_interrupt() {}
inline void zero_data(mxArray*) {}

}  // namespace host::backend

#include "../backend_access.h"
