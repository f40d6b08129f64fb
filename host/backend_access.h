// Adaptors that read the same on every back end: both hosts name these operations
// alike, so each back end includes this after declaring (or including) its interface.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host::backend {

inline const double* real_data(const mxArray* a) { return mxGetPr(a); }
inline const double* imag_data(const mxArray* a) { return mxGetPi(a); }
inline std::uint64_t rows(const mxArray* a) { return mxGetM(a); }
inline std::uint64_t cols(const mxArray* a) { return mxGetN(a); }
inline std::uint64_t numel(const mxArray* a) { return mxGetNumberOfElements(a); }
inline int class_id(const mxArray* a) { return static_cast<int>(mxGetClassID(a)); }
inline bool is_sparse(const mxArray* a) { return mxIsSparse(a); }

inline double* out_real(mxArray* a) { return mxGetPr(a); }
inline double* out_imag(mxArray* a) { return mxGetPi(a); }
inline std::int32_t* out_int32(mxArray* a) { return static_cast<std::int32_t*>(mxGetData(a)); }
inline void destroy(mxArray* a) { mxDestroyArray(a); }
inline void* allocate(std::size_t bytes) { return mxMalloc(bytes); }
inline void* allocate_zeroed(std::size_t bytes) { return mxCalloc(bytes, 1); }
inline void release(void* p) { mxFree(p); }

}  // namespace host::backend
