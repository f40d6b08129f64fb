// The Python back end's usual paths, inline in each gateway: a call of ten elements
// spends as long in these as in its kernel, and a function call for each would double
// that. The rest of the back end is in python_call.cpp.
#pragma once

namespace host {

// Everything but a contiguous float64 vector: converted and held by the call.
Arg read_argument(const Call& call, int slot, Read read);
// badShape for an argument of a number of dimensions its function cannot take.
[[noreturn]] void refuse_argument(const Call& call, const Arg& a);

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
        if (size > 0 && static_cast<std::uint64_t>(size) <= 0xffffffffu) {
          const auto len = static_cast<std::uint32_t>(size);
          const bool row = read == Read::row || read == Read::array;
          Arg a;
          a.re = static_cast<const double*>(PyArray_DATA(arr));
          a.rows = row ? 1 : len;
          a.cols = row ? len : 1;
          a.numel = len;
          a.name = signature_.names[slot];
          a.array = obj;
          a.stride = 1;
          a.row_major = false;
          a.strict = true;
          a.read = read;
          a.wrong_ndim = false;
          return a;
        }
      }
    }
  }
  return read_argument(*this, slot, read);
}

// Exactly n elements: tooShort with fewer, badShape with more.
inline void Call::need_length(const Arg& a, std::uint64_t n, const char* role) const {
  if (a.wrong_ndim) refuse_argument(*this, a);
  if (a.numel != n)
    fail_shape(a, a.numel < n ? "tooShort" : "badShape", "must have %llu elements, %s",
               static_cast<unsigned long long>(n), role);
}

inline void Call::need_column(const Arg& a, const char* shape, const char* role) const {
  if (a.wrong_ndim) refuse_argument(*this, a);
  if (!a.empty() && a.cols > 1) fail_shape(a, "badShape", "must be %s (%s)", shape, role);
}

inline void Call::need_row(const Arg& a, const char* shape, const char* role) const {
  if (a.wrong_ndim) refuse_argument(*this, a);
  if (!a.empty() && a.rows > 1) fail_shape(a, "badShape", "must be %s (%s)", shape, role);
}

inline void Call::need_vector(const Arg& a, const char* role) const {
  if (a.wrong_ndim) refuse_argument(*this, a);
  if (!a.empty() && a.rows > 1 && a.cols > 1)
    fail_shape(a, "badShape", "must be a row or a column vector (%s)", role);
}

}  // namespace host
