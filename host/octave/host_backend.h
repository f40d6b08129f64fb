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

namespace host::backend {

// Kept equal to the MATLAB back end's limit so both hosts accept the same shapes.
inline constexpr std::uint64_t max_dim = 0x7fffffffu;

inline const double* real_data(const mxArray* a) { return mxGetPr(a); }
inline const double* imag_data(const mxArray* a) { return mxGetPi(a); }
inline std::uint64_t rows(const mxArray* a) { return mxGetM(a); }
inline std::uint64_t cols(const mxArray* a) { return mxGetN(a); }
inline std::uint64_t numel(const mxArray* a) { return mxGetNumberOfElements(a); }
inline int class_id(const mxArray* a) { return static_cast<int>(mxGetClassID(a)); }
inline bool is_sparse(const mxArray* a) { return mxIsSparse(a); }

inline mxArray* create_double(std::uint32_t m, std::uint32_t n, bool complex) {
  return mxCreateDoubleMatrix(static_cast<mwSize>(m), static_cast<mwSize>(n),
                              complex ? mxCOMPLEX : mxREAL);
}
inline mxArray* create_int32_column(std::uint32_t n) {
  const mwSize dims[2] = {static_cast<mwSize>(n), 1};
  return mxCreateNumericArray(2, dims, mxINT32_CLASS, mxREAL);
}
inline double* out_real(mxArray* a) { return mxGetPr(a); }
inline double* out_imag(mxArray* a) { return mxGetPi(a); }
inline std::int32_t* out_int32(mxArray* a) { return static_cast<std::int32_t*>(mxGetData(a)); }
inline void destroy(mxArray* a) { mxDestroyArray(a); }
inline void* allocate(std::size_t bytes) { return mxMalloc(bytes); }
inline void* allocate_zeroed(std::size_t bytes) { return mxCalloc(bytes, 1); }
inline void release(void* p) { mxFree(p); }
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
