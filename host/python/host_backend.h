// Python back end of the host layer: CPython's limited API (3.10 on) and NumPy's C API.
// A gateway compiled with this back end is one function of the module cirjump._core,
// taking the vectorcall convention. What it does where the hosts' conventions differ:
// - arguments by position or by their help-text names as keywords; options are the
//   keywords accuracy= ('full' | 'defined') and, for functions that share out work,
//   workers= (None or 1: the calling thread; N > 0 at most N; -1 every hardware thread,
//   -2 all but one, ...), both read with the argument count;
// - any real array-like is taken, as float64 (in place when it already is one, laid out
//   by rows or columns); vectors are 1-D arrays and matrices 2-D ones, checked when read;
//   a vector takes exactly the elements needed, a scalar exactly one;
// - a function whose first two arguments are a complex argument's parts takes one
//   complex (or real) array for both;
// - results are NumPy arrays: 1-D vectors, 2-D matrices by columns (by rows where the
//   argument they follow was), complex128 for complex results, positions 0-based with
//   -1 for none, flags as bool; several results come as a tuple;
// - errors raise cirjump.Error (a ValueError) or, for a wrong type, its subclass
//   cirjump.ArgumentTypeError (also a TypeError), with attributes `reason` and
//   `function`; messages write argument names and shapes as Python does;
// - the GIL is released while a kernel runs, and a signal handler that raises (Ctrl-C)
//   stops it.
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

namespace host {
class Call;
struct Signature;
}  // namespace host

namespace host::backend {

// An argument as the Call keeps it: the float64 array read.
using Handle = PyObject*;

// What CPython hands the function.
struct Entry {
  PyObject* const* args;
  Py_ssize_t nargs;
  PyObject* kwnames;
};

inline constexpr int max_args = 9;
inline constexpr int max_outputs = 4;
inline constexpr int max_scratch = 8;

// What a result slot holds until the call returns.
enum class Result : unsigned char {
  none,
  array,      // returned as it is
  positions,  // intp written as 1-based doubles, made 0-based at the end
  position,   // one 1-based double, returned as an int
  flags,      // doubles 0 or 1 in scratch, returned as a bool array
  merged,     // the imaginary part of a complex result held by another slot
};

// What the call holds. Only the counters start at zero: an entry is set when it comes
// into use, so a call pays for what it uses.
struct State {
  Entry entry{};
  PyObject* arg[max_args];  // matched to the Python parameters
  PyObject* workers_arg = nullptr;
  PyObject* accuracy_arg = nullptr;
  unsigned workers = 1;
  PyObject* held[max_args + 1];  // arrays read, alive until the call ends
  PyObject* out[max_outputs];
  Result kind[max_outputs];
  double* out_data[max_outputs];
  std::uint64_t out_count[max_outputs];
  double position[max_outputs];
  void* scratch[max_scratch];
  // Which of held, and how many of out and scratch, are in use: the call gives back only
  // those.
  unsigned held_mask = 0;
  int out_used = 0;
  int scratch_used = 0;
  // The first argument of a shape its function cannot take, refused at the latest before
  // a result is made (host.h, Arg::wrong_ndim).
  PyObject* refused = nullptr;
  const char* refused_name = nullptr;
  int refused_read = 0;
  // Where an error returns to: the module function, which then returns nullptr (the
  // compiler's own five-word jump buffer: no signal mask to save, a few instructions).
  void* jump[5];
};

// The package's two exception classes, made by the module at import.
extern PyObject* value_error;
extern PyObject* type_error;

// The result of a gateway that returned (the one result, or a tuple of them), or nullptr
// with the exception set.
PyObject* finish(Call& call);

}  // namespace host::backend

// Each gateway is the module function host_python_<name>. Every error jumps back to it
// (host::Call::raise); the Call, whose state lives in memory, then gives back what it
// holds as it goes out of scope.
#define HOST_BACKEND_ENTRY(name, signature, body)                                       \
  PyObject* host_python_##name(PyObject*, PyObject* const* args, Py_ssize_t nargs,      \
                               PyObject* kwnames) {                                     \
    host::Call call(signature, host::backend::Entry{args, nargs, kwnames});             \
    if (__builtin_setjmp(call.state().jump) != 0) return nullptr;                       \
    body(call);                                                                         \
    return host::backend::finish(call);                                                 \
  }
