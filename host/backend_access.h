// What the two MEX back ends share: both hosts name these operations alike (the MATLAB
// back end gives its 32-bit-dims calls Octave's names and mwSize), so each includes this
// after declaring (or including) its interface. Also the Call's state on these hosts and
// the entry every deliverable exports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace host::backend {

// The largest dimension handed to the host: the MATLAB interface's dims are C int, and
// Octave takes the same limit so that both hosts accept the same shapes.
inline constexpr std::uint64_t max_dim = 0x7fffffffu;
// The most dimensions a result may carry over from an argument.
inline constexpr int max_ndims = 32;

inline const double* real_data(const mxArray* a) { return mxGetPr(a); }
inline std::uint64_t rows(const mxArray* a) { return mxGetM(a); }
inline std::uint64_t cols(const mxArray* a) { return mxGetN(a); }
inline std::uint64_t numel(const mxArray* a) { return mxGetNumberOfElements(a); }
inline int class_id(const mxArray* a) { return static_cast<int>(mxGetClassID(a)); }
inline bool is_sparse(const mxArray* a) { return mxIsSparse(a); }
// Character k of a char array as a code unit: UTF-16 on the MATLAB interface, a byte on
// Octave's (whose mxChar is char, signed on x86).
inline unsigned char_unit(const mxArray* a, std::uint64_t k) {
  using Unit = std::make_unsigned_t<mxChar>;
  return static_cast<Unit>(mxGetChars(a)[k]);
}

inline mxArray* create_double(std::uint32_t m, std::uint32_t n, bool complex) {
  return mxCreateDoubleMatrix(static_cast<mwSize>(m), static_cast<mwSize>(n),
                              complex ? mxCOMPLEX : mxREAL);
}
inline mxArray* create_int32_column(std::uint32_t n) {
  const mwSize dims[2] = {static_cast<mwSize>(n), 1};
  return mxCreateNumericArray(2, dims, mxINT32_CLASS, mxREAL);
}
// Dimensions of an array with two or more of them (rows first).
inline int ndims(const mxArray* a) { return static_cast<int>(mxGetNumberOfDimensions(a)); }
inline std::uint64_t dim(const mxArray* a, int k) {
  return static_cast<std::uint64_t>(mxGetDimensions(a)[k]);
}
// A real double array of the given dimensions, all zeros; each dimension at most max_dim.
inline mxArray* create_double_nd(int ndim, const std::uint64_t* dims) {
  mwSize d[max_ndims];
  for (int k = 0; k < ndim; ++k) d[k] = static_cast<mwSize>(dims[k]);
  return mxCreateNumericArray(static_cast<mwSize>(ndim), d, mxDOUBLE_CLASS, mxREAL);
}

inline double* out_real(mxArray* a) { return mxGetPr(a); }
inline double* out_imag(mxArray* a) { return mxGetPi(a); }
inline std::int32_t* out_int32(mxArray* a) { return static_cast<std::int32_t*>(mxGetData(a)); }
inline void destroy(mxArray* a) { mxDestroyArray(a); }
inline void* allocate(std::size_t bytes) { return mxMalloc(bytes); }
inline void release(void* p) { mxFree(p); }

// An argument as the Call keeps it, for describing its shape.
using Handle = const mxArray*;

// What the host hands the entry.
struct Entry {
  int nlhs;
  mxArray** plhs;
  int nrhs;
  const mxArray** prhs;
};

inline constexpr int max_args = 9;
inline constexpr int max_outputs = 4;
inline constexpr int max_scratch = 8;

// The Call's hold on the host's call: its slots, what it took, and the arguments' names
// as messages show them.
struct State {
  int nlhs = 0;
  int slots = 1;
  mxArray** plhs = nullptr;
  int nrhs = 0;
  const mxArray** prhs = nullptr;
  mxArray* unplaced[max_outputs] = {};
  void* scratch[max_scratch] = {};
  // Bytes of the results made for the host's slots so far.
  std::uint64_t result_bytes = 0;
  char names[max_args][24] = {};
};

}  // namespace host::backend

#if defined(_WIN32)
#define MEX_EXPORT __declspec(dllexport)
#else
#define MEX_EXPORT __attribute__((visibility("default")))
#endif

// The one entry of every deliverable.
extern "C" MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

#define HOST_BACKEND_ENTRY(name, signature, body)                                      \
  void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {        \
    host::Call call(signature, host::backend::Entry{nlhs, plhs, nrhs, prhs});          \
    body(call);                                                                        \
  }
