// MATLAB back end of the host layer: our own declarations of the host's C interface
// (32-bit-dims compatibility API, separate real and imaginary data) and the thin
// adaptors the host layer calls. Selected by the include path of the MATLAB builds.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
typedef struct mxArray_tag mxArray;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

typedef enum {
  mxUNKNOWN_CLASS = 0,
  mxCELL_CLASS = 1,
  mxSTRUCT_CLASS = 2,
  mxLOGICAL_CLASS = 3,
  mxCHAR_CLASS = 4,
  mxVOID_CLASS = 5,
  mxDOUBLE_CLASS = 6,
  mxSINGLE_CLASS = 7,
  mxINT8_CLASS = 8,
  mxUINT8_CLASS = 9,
  mxINT16_CLASS = 10,
  mxUINT16_CLASS = 11,
  mxINT32_CLASS = 12,
  mxUINT32_CLASS = 13,
  mxINT64_CLASS = 14,
  mxUINT64_CLASS = 15,
  mxFUNCTION_CLASS = 16
} mxClassID;

double* mxGetPr(const mxArray* a);
double* mxGetPi(const mxArray* a);
void* mxGetData(const mxArray* a);
size_t mxGetM(const mxArray* a);
size_t mxGetN(const mxArray* a);
size_t mxGetNumberOfElements(const mxArray* a);
mxClassID mxGetClassID(const mxArray* a);
bool mxIsSparse(const mxArray* a);
bool mxIsComplex(const mxArray* a);
mxArray* mxCreateDoubleMatrix_700(int m, int n, mxComplexity flag);
mxArray* mxCreateNumericArray_700(int ndim, const int* dims, mxClassID cls, mxComplexity flag);
int mxGetNumberOfDimensions_700(const mxArray* a);
const int* mxGetDimensions_700(const mxArray* a);
void mxDestroyArray(mxArray* a);
void* mxMalloc(size_t n);
void* mxCalloc(size_t n, size_t size);
void mxFree(void* p);
void mexErrMsgIdAndTxt(const char* id, const char* fmt, ...);
}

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
[[noreturn]] inline void raise(const char* id, const char* message) {
  mexErrMsgIdAndTxt(id, "%s", message);
  __builtin_unreachable();
}

}  // namespace host::backend
