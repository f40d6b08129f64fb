/*
 * Turns the raw arguments of a Python call into checked C values and raises the package's
 * exceptions for what it refuses. parse() runs first and fills an Args with borrowed pointers; the
 * converters then read its slots by index. vector(), matrix() and the slow path of scalar() rest
 * on array(), and count() rests on scalar(). A Released object brackets the kernel call that
 * follows: from its construction to finish() the thread gives up the GIL except inside poll(), so
 * conversions and new Python objects belong before it.
 */
#include "binding.h"

#include "parallel/parallel.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace py {

namespace {

double monotonic_seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Calls shorter than this never take the GIL back; longer ones look this often.
constexpr double signal_poll_seconds = 0.05;

}  // namespace

// Needs the GIL held. Members are initialised in the order the class declares them, so stop_ is
// complete and the GIL given up before scope_ receives the address of stop_. stop_ also stores
// `this`, so the object must stay where it was built.
Released::Released()
    : stop_{{false}, &Released::poll, this},
      thread_(PyEval_SaveThread()),
      scope_(&stop_) {}

// True tells the kernel to stop. PyEval_RestoreThread() takes the state saved by the constructor,
// so this has to run on the thread that built the object.
bool Released::poll(void* self) {
  Released& r = *static_cast<Released*>(self);
  const double now = monotonic_seconds();
  // The clock starts at the first look, so a call that never looks never reads it.
  if (r.next_poll_ == 0.0) r.next_poll_ = now + signal_poll_seconds;
  // With a first look at 10.00 s the next poll is due at 10.05: a look at 10.03 returns here
  // without touching the GIL, one at 10.06 goes on.
  if (now < r.next_poll_) return false;
  PyEval_RestoreThread(r.thread_);
  const bool raised = PyErr_CheckSignals() < 0;
  // Held aside while the GIL is released again, and restored by finish().
  if (raised) PyErr_Fetch(&r.error_[0], &r.error_[1], &r.error_[2]);
  r.thread_ = PyEval_SaveThread();
  // Counted from a fresh reading, as waiting for the GIL and running a handler may have used up
  // the whole interval since `now`.
  r.next_poll_ = monotonic_seconds() + signal_poll_seconds;
  return raised;
}

// The GIL comes back first because setting an exception needs it, and released_ is cleared so that
// the destructor does not take it a second time.
bool Released::finish() {
  if (released_) PyEval_RestoreThread(thread_);
  released_ = false;
  if (!stop_.requested.load()) return true;
  // A stop without a stored error still has to leave an exception set, since the caller returns
  // null on false.
  if (error_[0] == nullptr) {
    PyErr_SetNone(PyExc_KeyboardInterrupt);
  } else {
    PyErr_Restore(error_[0], error_[1], error_[2]);
    // PyErr_Restore() took over the three references; the destructor would otherwise release them
    // again.
    error_[0] = error_[1] = error_[2] = nullptr;
  }
  return false;
}

// Covers a scope left without finish(). The GIL has to be back before the references are dropped.
Released::~Released() {
  if (released_) PyEval_RestoreThread(thread_);
  Py_XDECREF(error_[0]);
  Py_XDECREF(error_[1]);
  Py_XDECREF(error_[2]);
}

PyObject* value_error = nullptr;
PyObject* type_error = nullptr;

// Builds the exception object by hand so that both attributes are on it before it is raised. If a
// step fails, the exception set by that step stays instead of this one, so a false return still
// has one behind it.
bool fail(PyObject* cls, const char* function, const char* reason, const char* fmt, ...) {
  char text[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  char msg[600];
  std::snprintf(msg, sizeof msg, "%s: %s", function, text);
  PyObject* exc = PyObject_CallFunction(cls, "s", msg);
  if (exc == nullptr) return false;
  PyObject* r = PyUnicode_FromString(reason);
  PyObject* f = PyUnicode_FromString(function);
  if (r != nullptr && f != nullptr && PyObject_SetAttrString(exc, "reason", r) == 0 &&
      PyObject_SetAttrString(exc, "function", f) == 0)
    PyErr_SetObject(cls, exc);
  Py_XDECREF(r);
  Py_XDECREF(f);
  Py_DECREF(exc);
  return false;
}

// args holds the nargs positional values and then the keyword values in the order of kwnames: f(x,
// y, workers=2) has nargs 2 and the worker count at args[2]. The pointers are stored without
// taking references, so they are good for the duration of the call. n must not exceed Args::max,
// the length of v.
bool parse(Args& a, const char* function, const char* const* names, int n,
           PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, bool takes_workers,
           bool takes_accuracy) {
  a.function = function;
  if (nargs > n)
    return fail(type_error, function, "tooManyInputs", "takes %d arguments; %zd given.", n, nargs);
  for (Py_ssize_t k = 0; k < nargs; ++k) a.v[k] = args[k];
  if (kwnames != nullptr) {
    const Py_ssize_t nk = PyTuple_GET_SIZE(kwnames);
    for (Py_ssize_t k = 0; k < nk; ++k) {
      const char* key = PyUnicode_AsUTF8(PyTuple_GET_ITEM(kwnames, k));
      if (key == nullptr) return false;
      // Matched ahead of the parameter names and stored outside v, so it cannot be given by
      // position. Where it is not taken, it is looked up among the names like another keyword.
      if (takes_workers && std::strcmp(key, "workers") == 0) {
        a.workers = args[nargs + k];
        continue;
      }
      if (takes_accuracy && std::strcmp(key, "accuracy") == 0) {
        a.accuracy = args[nargs + k];
        continue;
      }
      int slot = -1;
      for (int j = 0; j < n; ++j)
        if (std::strcmp(key, names[j]) == 0) slot = j;
      if (slot < 0)
        return fail(type_error, function, "unknownKeyword", "no argument named '%s'.", key);
      if (a.v[slot] != nullptr)
        return fail(type_error, function, "repeatedInput", "argument '%s' given twice.", key);
      a.v[slot] = args[nargs + k];
    }
  }
  for (int j = 0; j < n; ++j)
    if (a.v[j] == nullptr)
      return fail(type_error, function, "notEnoughInputs", "argument '%s' is missing.", names[j]);
  return true;
}

// On 8 hardware threads -1 gives 8, -2 gives 7, -8 gives 1, and -9 gives 0, which is refused. A
// positive count is not held to the hardware but capped at par::max_workers.
bool workers(const Args& a, unsigned* out) {
  *out = 1;
  PyObject* obj = a.workers;
  if (obj == nullptr || obj == Py_None) return true;
  // Integers only (NumPy's, 0-d integer arrays included), not bool and not float. An
  // object whose __index__ refuses (an array of one element or of floats) is of the
  // wrong type as well; only what is not an ordinary error (KeyboardInterrupt) goes on.
  Ref index(PyBool_Check(obj) || !PyIndex_Check(obj) ? nullptr : PyNumber_Index(obj));
  if (index.get() == nullptr) {
    if (PyErr_Occurred() != nullptr) {
      if (!PyErr_ExceptionMatches(PyExc_Exception) || PyErr_ExceptionMatches(PyExc_MemoryError))
        return false;
      PyErr_Clear();
    }
    return fail(type_error, a.function, "badWorkers",
                "workers must be an integer or None; it is %s.",
                Py_TYPE(obj)->tp_name);
  }
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(index.get(), &overflow);
  // -1 is also an ordinary value, and it comes back without an exception when the integer
  // overflows, so both tests are needed.
  if (v == -1 && PyErr_Occurred()) return false;
  const long long hw = static_cast<long long>(par::hardware_workers());
  // Overflow is looked at before v, which is -1 in that case and would pass for all threads. Too
  // large becomes the cap; too far below becomes 0 and is refused.
  const long long n = overflow > 0 ? static_cast<long long>(par::max_workers)
                      : overflow < 0 ? 0
                      : v < 0 ? hw + 1 + v : v;
  if (n <= 0)
    return fail(value_error, a.function, "badWorkers",
                v == 0 && overflow == 0
                    ? "workers must not be 0 (1 runs on the calling thread, -1 on every core)."
                    : "workers counts back past the machine's %lld hardware threads.",
                hw);
  *out = n < static_cast<long long>(par::max_workers) ? static_cast<unsigned>(n)
                                                      : par::max_workers;
  return true;
}

bool accuracy(const Args& a, Accuracy* out) {
  *out = Accuracy::defined;
  PyObject* obj = a.accuracy;
  if (obj == nullptr) return true;
  if (!PyUnicode_Check(obj))
    return fail(type_error, a.function, "badOption",
                "accuracy must be 'full' or 'defined'; it is %s.", Py_TYPE(obj)->tp_name);
  if (PyUnicode_CompareWithASCIIString(obj, "full") == 0) {
    *out = Accuracy::full;
    return true;
  }
  if (PyUnicode_CompareWithASCIIString(obj, "defined") == 0) return true;
  // The message quotes what it got, its first 40 characters.
  const Py_ssize_t length = PyUnicode_GetLength(obj);
  Ref head(PyUnicode_Substring(obj, 0, length < 40 ? length : 40));
  const char* text = head.get() == nullptr ? nullptr : PyUnicode_AsUTF8(head.get());
  if (text == nullptr) {
    PyErr_Clear();  // a str with lone surrogates: no UTF-8 to quote
    text = "?";
  }
  return fail(value_error, a.function, "badOption",
              "accuracy must be 'full' or 'defined'; it is '%s%s'.", text,
              length > 40 ? "..." : "");
}

namespace {

// NumPy's shape as text, e.g. "(3, 4)".
void shape_text(PyArrayObject* arr, char* buf, std::size_t len) {
  const int nd = PyArray_NDIM(arr);
  // `at` is where the next piece goes. snprintf returns the length it wanted to write, so a full
  // buffer pushes `at` to len or beyond and ends the writing.
  std::size_t at = static_cast<std::size_t>(std::snprintf(buf, len, "("));
  for (int k = 0; k < nd && at < len; ++k)
    at += static_cast<std::size_t>(std::snprintf(buf + at, len - at, k == 0 ? "%lld" : ", %lld",
                                                 static_cast<long long>(PyArray_DIM(arr, k))));
  if (at < len) std::snprintf(buf + at, len - at, nd == 1 ? ",)" : ")");
}

// Whether a kernel can read the buffer itself: a view with gaps such as x[::2], a byte-swapped
// array or a float32 one fails here and is copied by array().
bool in_place(PyArrayObject* arr) {
  return PyArray_TYPE(arr) == NPY_DOUBLE && PyArray_ISALIGNED(arr) && PyArray_ISNOTSWAPPED(arr) &&
         (PyArray_IS_C_CONTIGUOUS(arr) || PyArray_IS_F_CONTIGUOUS(arr));
}

}  // namespace

// On success out->owner holds a reference of its own, so out->data stays valid until the Array is
// destroyed or its owner is reset.
bool array(const Args& a, int slot, const char* name, int max_ndim, Array* out) {
  PyObject* obj = a.v[slot];
  out->name = name;
  Ref converted;
  PyArrayObject* arr;
  if (PyArray_Check(obj)) {
    arr = reinterpret_cast<PyArrayObject*>(obj);
  } else {
    if (PyComplex_Check(obj))
      return fail(type_error, a.function, "notReal",
                  "%s must be real; it is complex.", name);
    converted.reset(PyArray_FromAny(obj, nullptr, 0, 0, 0, nullptr));
    if (converted.get() == nullptr) {
      PyErr_Clear();
      return fail(type_error, a.function, "notDouble",
                  "%s must be a real numeric array-like; it is %s.", name,
                  Py_TYPE(obj)->tp_name);
    }
    arr = converted.array();
  }
  const char kind = PyArray_DESCR(arr)->kind;
  if (kind == 'c')
    return fail(type_error, a.function, "notReal", "%s must be real; it is complex.", name);
  // Floats, integers and bools pass. Strings, objects and dates stop here, before the forced cast
  // below could try to convert them.
  if (kind != 'f' && kind != 'i' && kind != 'u' && kind != 'b')
    return fail(type_error, a.function, "notDouble",
                "%s must be a real numeric array-like; it has dtype %s.", name,
                PyArray_DESCR(arr)->typeobj->tp_name);
  const int nd = PyArray_NDIM(arr);
  const npy_intp size = PyArray_SIZE(arr);
  if (nd > max_ndim && size != 0) {
    char s[120];
    shape_text(arr, s, sizeof s);
    return fail(value_error, a.function, "badShape", "%s must be %s; it has shape %s.", name,
                max_ndim == 1 ? "a 1-D array" : "a 2-D array", s);
  }
  if (in_place(arr)) {
    Py_INCREF(arr);
    out->owner.reset(reinterpret_cast<PyObject*>(arr));
  } else {
    // Copies keep the array's own order where it has one; otherwise column-major, the
    // kernels' layout.
    const bool c = PyArray_IS_C_CONTIGUOUS(arr) && nd > 1;
    // PyArray_FromArray() takes over the descriptor reference, so there is none to release here.
    PyObject* copy = PyArray_FromArray(arr, PyArray_DescrFromType(NPY_DOUBLE),
                                       NPY_ARRAY_FORCECAST | NPY_ARRAY_ALIGNED |
                                           (c ? NPY_ARRAY_C_CONTIGUOUS : NPY_ARRAY_F_CONTIGUOUS));
    if (copy == nullptr) return false;
    out->owner.reset(copy);
  }
  PyArrayObject* v = out->owner.array();
  out->data = static_cast<const double*>(PyArray_DATA(v));
  out->size = static_cast<std::uint64_t>(size);
  out->ndim = nd;
  // An empty 2-D array keeps its shape, such as 0 rows and 5 columns; other empty arrays become 0
  // by 0.
  if (nd == 2) {
    out->rows = static_cast<std::uint64_t>(PyArray_DIM(v, 0));
    out->cols = static_cast<std::uint64_t>(PyArray_DIM(v, 1));
    // A matrix with one row or column is both; call it column-major.
    out->c_order = !PyArray_IS_F_CONTIGUOUS(v);
  } else {
    out->rows = out->size;
    out->cols = size == 0 ? 0 : 1;
  }
  if (size == 0) out->data = nullptr;
  // Lets callers cast size to std::uint32_t without loss.
  if (out->size > 0xffffffffu)
    return fail(value_error, a.function, "tooLarge",
                "%s must have fewer than 2^32 elements.", name);
  return true;
}

bool vector(const Args& a, int slot, const char* name, Array* out) {
  return array(a, slot, name, 1, out);
}

bool matrix(const Args& a, int slot, const char* name, Array* out) {
  if (!array(a, slot, name, 2, out)) return false;
  if (out->ndim != 2 && out->size != 0) {
    char s[120];
    shape_text(out->owner.array(), s, sizeof s);
    return fail(value_error, a.function, "badShape", "%s must be a 2-D array; it has shape %s.",
                name, s);
  }
  return true;
}

bool scalar(const Args& a, int slot, const char* name, double* out) {
  PyObject* obj = a.v[slot];
  // Python floats (numpy.float64 included) and ints without an array in between.
  if (PyFloat_Check(obj)) {
    *out = PyFloat_AS_DOUBLE(obj);
    return true;
  }
  if (PyLong_Check(obj)) {
    *out = PyLong_AsDouble(obj);
    // -1.0 is both a possible value and the error mark; an int such as 10**400 takes the error
    // path.
    if (*out == -1.0 && PyErr_Occurred()) {
      PyErr_Clear();
      return fail(value_error, a.function, "tooLarge", "%s is too large for a double.", name);
    }
    return true;
  }
  Array v;
  if (!array(a, slot, name, 32, &v)) return false;
  // Has to precede the read of data[0], as data is null for an empty array.
  if (v.size == 0)
    return fail(value_error, a.function, "emptyInput", "%s must not be empty.",
                name);
  if (v.size != 1) {
    char s[120];
    shape_text(v.owner.array(), s, sizeof s);
    return fail(value_error, a.function, "badShape",
                "%s must be a single number; it has shape %s.", name, s);
  }
  *out = v.data[0];
  return true;
}

// 2.9 gives 2 and -0.5 gives 0; 2147483647.5 still fits, 2147483648 does not. Casting a double
// outside the range would be undefined behaviour.
bool count(const Args& a, int slot, const char* name, std::int32_t* out) {
  double v;
  if (!scalar(a, slot, name, &v)) return false;
  // Truncation toward zero must land in the signed 32-bit range; NaN fails both tests.
  if (!(v > -2147483649.0 && v < 2147483648.0))
    return fail(value_error, a.function, "badCount",
                "%s must be a number within the 32-bit integer range; it is %g.",
                name, v);
  *out = static_cast<std::int32_t>(v);
  return true;
}

bool exact_length(const Args& a, const Array& v, std::uint64_t n, const char* what) {
  if (v.size < n)
    return fail(value_error, a.function, "tooShort",
                "%s must have %llu elements (%s); it has %llu.", v.name,
                static_cast<unsigned long long>(n), what,
                static_cast<unsigned long long>(v.size));
  if (v.size > n)
    return fail(value_error, a.function, "badShape",
                "%s must have %llu elements (%s); it has %llu.", v.name,
                static_cast<unsigned long long>(n), what,
                static_cast<unsigned long long>(v.size));
  return true;
}

bool fits_int32(const Args& a, std::uint64_t n, const char* what) {
  if (n > 0x7fffffffu)
    return fail(value_error, a.function, "tooLarge", "%s must be below 2^31.",
                what);
  return true;
}

// Returns a new reference, or null with an exception set. The zeros are relied on: find() and
// preceding() leave them in place when there is nothing to look in.
PyObject* zeros_1d(std::uint64_t n, int type) {
  npy_intp d[1] = {static_cast<npy_intp>(n)};
  return PyArray_ZEROS(1, d, type, 0);
}

PyObject* zeros_2d(std::uint64_t m, std::uint64_t n, int type, bool fortran) {
  npy_intp d[2] = {static_cast<npy_intp>(m), static_cast<npy_intp>(n)};
  return PyArray_ZEROS(2, d, type, fortran ? 1 : 0);
}

}  // namespace py
