// The Python back end's usual paths, inline in each gateway: a call of ten elements
// spends as long in these as in its kernel, and a function call for each would double
// that. The rest of the back end is in python_call.cpp.
#pragma once

namespace host {

// Everything but a contiguous float64 vector: converted and held by the call.
Arg read_argument(const Call& call, int slot, Read read);

// A vector of len > 0 elements read where it lies. A 1-D array is a row where a row is
// read, and where any array is (as a MATLAB row, the running functions run along it).
inline Arg vector_arg(const double* re, std::uint32_t len, const char* name, PyObject* obj,
                      Read read) {
  const bool row = read == Read::row || read == Read::array;
  Arg a;
  a.re = re;
  a.rows = row ? 1 : len;
  a.cols = row ? len : 1;
  a.numel = len;
  a.name = name;
  a.array = obj;
  a.stride = 1;
  a.row_major = false;
  a.strict = true;
  a.read = read;
  a.wrong_ndim = false;
  return a;
}

inline unsigned Call::workers() const { return state_.workers; }

// Python returns every result.
inline void Call::outputs_at_most(int) const {}

__attribute__((always_inline)) inline Arg Call::input(int slot, Read read) const {
  const bool vector = read == Read::vector || read == Read::row || read == Read::column ||
                      read == Read::array;
  if (vector && !((signature_.options & complex_first) && slot < 2)) {
    PyObject* obj = state_.arg[(signature_.options & complex_first) ? slot - 1 : slot];
    // Read where it lies: the caller's arguments live until the call returns.
    if (PyArray_Check(obj)) {
      auto* arr = reinterpret_cast<PyArrayObject*>(obj);
      if (PyArray_NDIM(arr) == 1 && PyArray_TYPE(arr) == NPY_DOUBLE && PyArray_ISALIGNED(arr) &&
          PyArray_ISNOTSWAPPED(arr) && PyArray_IS_C_CONTIGUOUS(arr)) {
        const npy_intp size = PyArray_DIM(arr, 0);
        if (size > 0 && static_cast<std::uint64_t>(size) <= 0xffffffffu)
          return vector_arg(static_cast<const double*>(PyArray_DATA(arr)),
                            static_cast<std::uint32_t>(size), signature_.names[slot], obj, read);
      }
    }
  }
  return read_argument(*this, slot, read);
}

// Exactly n elements: tooShort with fewer, badShape with more.
inline void Call::need_length(const Arg& a, std::uint64_t n, const char* role) const {
  // (a refused argument, empty, is refused by shape_error first)
  if (a.numel != n || a.wrong_ndim)
    fail_shape(a, a.numel < n ? "tooShort" : "badShape", "must have %llu elements, %s",
               static_cast<unsigned long long>(n), role);
}

}  // namespace host
