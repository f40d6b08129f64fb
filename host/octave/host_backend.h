// Octave back end of the host layer: Octave's own extension interface (its mex.h, with
// separate real and imaginary data and 64-bit mwSize) behind the same thin adaptors as
// the MATLAB back end. Selected by the include path of the Octave build.
//
// Octave ends a call that raises an error by unwinding out of mexErrMsgIdAndTxt; it then
// frees every array and every mxMalloc block the call made, so no cleanup of ours has
// to run on that path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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
// Octave puts "<name>: " in front of every extension's error message itself; our
// messages already start that way, so the copy in ours is dropped to show it once.
[[noreturn]] inline void raise(const char* id, const char* message) {
  const char* name = mexFunctionName();
  const std::size_t k = name != nullptr ? std::strlen(name) : 0;
  if (k != 0 && std::strncmp(message, name, k) == 0 && message[k] == ':' && message[k + 1] == ' ')
    message += k + 2;
  mexErrMsgIdAndTxt(id, "%s", message);
  __builtin_unreachable();
}

}  // namespace host::backend
