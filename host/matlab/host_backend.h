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
void mxDestroyArray(mxArray* a);
void* mxMalloc(size_t n);
void* mxCalloc(size_t n, size_t size);
void mxFree(void* p);
void mexErrMsgIdAndTxt(const char* id, const char* fmt, ...);
}

namespace host::backend {

// The largest dimension this interface can hand the host (its dims are C int).
inline constexpr std::uint64_t max_dim = 0x7fffffffu;

inline const double* real_data(const mxArray* a) { return mxGetPr(a); }
inline const double* imag_data(const mxArray* a) { return mxGetPi(a); }
inline std::uint64_t rows(const mxArray* a) { return mxGetM(a); }
inline std::uint64_t cols(const mxArray* a) { return mxGetN(a); }
inline std::uint64_t numel(const mxArray* a) { return mxGetNumberOfElements(a); }
inline int class_id(const mxArray* a) { return static_cast<int>(mxGetClassID(a)); }
inline bool is_sparse(const mxArray* a) { return mxIsSparse(a); }

inline mxArray* create_double(std::uint32_t m, std::uint32_t n, bool complex) {
  return mxCreateDoubleMatrix_700(static_cast<int>(m), static_cast<int>(n),
                                  complex ? mxCOMPLEX : mxREAL);
}
inline mxArray* create_int32_column(std::uint32_t n) {
  const int dims[2] = {static_cast<int>(n), 1};
  return mxCreateNumericArray_700(2, dims, mxINT32_CLASS, mxREAL);
}
inline double* out_real(mxArray* a) { return mxGetPr(a); }
inline double* out_imag(mxArray* a) { return mxGetPi(a); }
inline std::int32_t* out_int32(mxArray* a) { return static_cast<std::int32_t*>(mxGetData(a)); }
inline void destroy(mxArray* a) { mxDestroyArray(a); }
inline void* allocate(std::size_t bytes) { return mxMalloc(bytes); }
inline void* allocate_zeroed(std::size_t bytes) { return mxCalloc(bytes, 1); }
inline void release(void* p) { mxFree(p); }
[[noreturn]] inline void raise(const char* id, const char* message) {
  mexErrMsgIdAndTxt(id, "%s", message);
  __builtin_unreachable();
}

}  // namespace host::backend
