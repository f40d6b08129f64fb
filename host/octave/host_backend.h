// Octave back end of the host layer: Octave's own extension interface (its mex.h, with
// separate real and imaginary data and 64-bit mwSize) behind the same thin adaptors as
// the MATLAB back end. Selected by the include path of the Octave build.
//
// Octave ends a call that raises an error by unwinding out of mexErrMsgIdAndTxt and then
// frees every array and mxMalloc block the call still holds; the Call has handed its own
// back before raising, so nothing of ours is freed twice.
#pragma once

#include <cstddef>
#include <cstdint>

#include <mex.h>

#include "../backend_access.h"

namespace host::backend {

// Kept equal to the MATLAB back end's limit so both hosts accept the same shapes.
inline constexpr std::uint64_t max_dim = 0x7fffffffu;
inline constexpr int max_ndims = 32;

inline mxArray* create_double(std::uint32_t m, std::uint32_t n, bool complex) {
  return mxCreateDoubleMatrix(static_cast<mwSize>(m), static_cast<mwSize>(n),
                              complex ? mxCOMPLEX : mxREAL);
}
inline mxArray* create_int32_column(std::uint32_t n) {
  const mwSize dims[2] = {static_cast<mwSize>(n), 1};
  return mxCreateNumericArray(2, dims, mxINT32_CLASS, mxREAL);
}
inline int ndims(const mxArray* a) { return static_cast<int>(mxGetNumberOfDimensions(a)); }
inline std::uint64_t dim(const mxArray* a, int k) {
  return static_cast<std::uint64_t>(mxGetDimensions(a)[k]);
}
inline mxArray* create_double_nd(int ndim, const std::uint64_t* dims) {
  mwSize d[max_ndims];
  for (int k = 0; k < ndim; ++k) d[k] = static_cast<mwSize>(dims[k]);
  return mxCreateNumericArray(static_cast<mwSize>(ndim), d, mxDOUBLE_CLASS, mxREAL);
}
// Octave puts "<function>: " in front of every extension's error message itself, from
// the name it loaded the file under: the text goes as it is.
[[noreturn]] inline void raise(const char* id, const char*, const char* text) {
  mexErrMsgIdAndTxt(id, "%s", text);
  __builtin_unreachable();
}

}  // namespace host::backend
