// The Python host layer: arguments from the vectorcall convention, their conversion to
// float64 arrays (read in place when they already are), outputs as new NumPy arrays, and
// errors raised as the package's exceptions with a MATLAB-style reason.
//
// Error discipline: every check runs before any scratch is taken or the GIL released;
// a function that fails after taking scratch releases it on that path.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#define PY_ARRAY_UNIQUE_SYMBOL cirjump_ARRAY_API
#ifndef CIRJUMP_IMPORTS_NUMPY
#define NO_IMPORT_ARRAY
#endif
#include <numpy/arrayobject.h>

#include <cstdint>

#include "parallel/parallel.h"
#include "transforms/accuracy.h"

namespace py {

// The package's two exception classes (set at import).
extern PyObject* value_error;
extern PyObject* type_error;

// Raises `cls` with the message "<function>: <fmt>" (the name put in front here and
// nowhere else) and attributes `reason` and `function`; returns false so
// that callers can write `return fail(...)`.
bool fail(PyObject* cls, const char* function, const char* reason, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));

// Owned reference, released on scope exit.
class Ref {
 public:
  Ref() = default;
  explicit Ref(PyObject* o) : o_(o) {}
  ~Ref() { Py_XDECREF(o_); }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  void reset(PyObject* o) {
    Py_XDECREF(o_);
    o_ = o;
  }
  PyObject* get() const { return o_; }
  PyObject* release() {
    PyObject* o = o_;
    o_ = nullptr;
    return o;
  }
  PyArrayObject* array() const { return reinterpret_cast<PyArrayObject*>(o_); }

 private:
  PyObject* o_ = nullptr;
};

// One call's positional and keyword arguments matched to the function's parameter names,
// the keyword-only `workers` of the functions that can share out their work and the
// keyword-only `accuracy` of those that offer full accuracy.
struct Args {
  static constexpr int max = 9;
  PyObject* v[max] = {};
  PyObject* workers = nullptr;
  PyObject* accuracy = nullptr;
  const char* function;
};

bool parse(Args& a, const char* function, const char* const* names, int n,
           PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
           bool takes_workers = false, bool takes_accuracy = false);

// The threads a call may use, as scipy.fft counts them: absent or None is 1 (the calling
// thread only, no thread started); N > 0 at most N; a negative value counts back from the
// machine's hardware threads (-1 all of them, -2 all but one). 0, or a count that leaves
// none, is a ValueError; anything but an integer or None a TypeError.
bool workers(const Args& a, unsigned* out);

// The accuracy a call asks for: absent is Accuracy::defined, the str 'full' or 'defined'
// that mode; any other str is a ValueError, anything else a TypeError (reason badOption).
bool accuracy(const Args& a, Accuracy* out);

// A float64 view of an argument: `data` in place for an aligned contiguous float64 array,
// else on a converted copy held by `owner`. rows/cols: shape of a 2-D array ((size, 1) for
// fewer dimensions); c_order tells how a 2-D array is laid out.
struct Array {
  Ref owner;
  const double* data = nullptr;
  std::uint64_t size = 0;
  int ndim = 0;
  std::uint64_t rows = 0, cols = 0;
  bool c_order = false;
  const char* name = "";
};

// Any real numeric array-like of at most `max_ndim` dimensions (a complex one is a
// TypeError, as is anything that is not numeric). Strings name the argument in messages.
bool array(const Args& a, int slot, const char* name, int max_ndim, Array* out);

// A 1-D vector (or a 0-d value, one element); any shape without elements counts as empty.
bool vector(const Args& a, int slot, const char* name, Array* out);

// A 2-D matrix; any shape without elements counts as an empty 0-by-0.
bool matrix(const Args& a, int slot, const char* name, Array* out);

// One real number (exactly one element).
bool scalar(const Args& a, int slot, const char* name, double* out);

// A scalar truncated toward zero to a signed 32-bit integer (badCount when NaN or outside).
bool count(const Args& a, int slot, const char* name, std::int32_t* out);

// Raises tooShort when `v` has fewer than n elements, badShape when more.
bool exact_length(const Args& a, const Array& v, std::uint64_t n, const char* what);

// Raises tooLarge unless n fits a signed 32-bit count.
bool fits_int32(const Args& a, std::uint64_t n, const char* what);

// The GIL released around a kernel that may run long, and a pending signal (Ctrl-C's
// KeyboardInterrupt, or any signal Python raises for) able to stop it: from 50 ms on the
// kernel's blocks ask, at most every 50 ms, with the GIL taken back only for that moment,
// whether a Python signal handler raised; if one did, the kernel returns at once, every
// worker thread is joined, and finish() gives the handler's exception. The caller then
// drops the unfinished outputs, so nothing half-written reaches Python.
class Released {
 public:
  Released();
  ~Released();
  Released(const Released&) = delete;
  Released& operator=(const Released&) = delete;
  // Takes the GIL back; false, with the signal's exception set, when the kernel stopped.
  bool finish();

 private:
  static bool poll(void* self);
  par::Stop stop_;
  PyThreadState* thread_;
  double next_poll_ = 0.0;
  PyObject* error_[3] = {};
  par::StopScope scope_;
  bool released_ = true;
};

// New zero-filled arrays written by the kernels.
PyObject* zeros_1d(std::uint64_t n, int type);
PyObject* zeros_2d(std::uint64_t m, std::uint64_t n, int type, bool fortran);

inline double* doubles(PyObject* a) {
  return static_cast<double*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(a)));
}

}  // namespace py
