// MATLAB back end of the host layer: the thin adaptors the host layer calls, over our own
// declarations of the host's C interface (mx_api.h). Selected by the include path of the
// MATLAB builds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mx_api.h"

#include "../backend_access.h"

namespace host::backend {

// The largest dimension this interface can hand the host (its dims are C int).
inline constexpr std::uint64_t max_dim = 0x7fffffffu;
// The most dimensions a result may carry over from an argument.
inline constexpr int max_ndims = 32;

inline mxArray* create_double(std::uint32_t m, std::uint32_t n, bool complex) {
  return mxCreateDoubleMatrix_700(static_cast<int>(m), static_cast<int>(n),
                                  complex ? mxCOMPLEX : mxREAL);
}
inline mxArray* create_int32_column(std::uint32_t n) {
  const int dims[2] = {static_cast<int>(n), 1};
  return mxCreateNumericArray_700(2, dims, mxINT32_CLASS, mxREAL);
}
// Dimensions of an array with two or more of them (rows first).
inline int ndims(const mxArray* a) { return mxGetNumberOfDimensions_700(a); }
inline std::uint64_t dim(const mxArray* a, int k) {
  return static_cast<std::uint64_t>(mxGetDimensions_700(a)[k]);
}
// A real double array of the given dimensions, all zeros; each dimension at most max_dim.
inline mxArray* create_double_nd(int ndim, const std::uint64_t* dims) {
  int d[max_ndims];
  for (int k = 0; k < ndim; ++k) d[k] = static_cast<int>(dims[k]);
  return mxCreateNumericArray_700(ndim, d, mxDOUBLE_CLASS, mxREAL);
}
// The message as the caller sees it: "<function>: <text>".
[[noreturn]] inline void raise(const char* id, const char* function, const char* text) {
  mexErrMsgIdAndTxt(id, "%s: %s", function, text);
  __builtin_unreachable();
}

}  // namespace host::backend
