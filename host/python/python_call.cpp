// The host layer's Call for CPython and NumPy (host_backend.h says what differs from the
// MEX hosts). An error ends a call as on the MEX hosts, by a jump out of the gateway (no
// C++ exceptions: their unwinder would tie the module to a newer C library), here back
// to the module function, with the Python exception set; the Call's destructor then
// gives back every reference and block it holds, all of which it keeps in its state.
#include "host/host.h"

#include "parallel/parallel.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace host {

using backend::Entry;
using backend::Result;
using backend::State;

static_assert(Signature::max_args == backend::max_args, "one slot per argument");
static_assert(sizeof(npy_intp) == sizeof(double), "positions are written as doubles in place");

namespace backend {

PyObject* value_error = nullptr;
PyObject* type_error = nullptr;

}  // namespace backend

namespace {

// `held` takes over the reference d, giving up the one it had.
void replace(PyObject*& held, PyObject* d) {
  PyObject* old = held;
  held = d;
  Py_XDECREF(old);
}

// out[slot] (and the slots below it) in use, and empty; the caller places its result.
void claim_out(State& st, int slot) {
  if (slot < st.out_used) {
    Py_CLEAR(st.out[slot]);
    return;
  }
  // Slots are filled in order, so this is one slot but where a result slot is skipped.
  do {
    st.out[st.out_used] = nullptr;
    st.kind[st.out_used] = Result::none;
  } while (st.out_used++ < slot);
}

// held[k], empty, for an array the call reads (the slots below it given back as in use).
PyObject*& hold(State& st, int k) {
  const unsigned bit = 1u << k;
  if (st.held_mask & bit) Py_CLEAR(st.held[k]);
  st.held_mask |= bit;
  st.held[k] = nullptr;
  return st.held[k];
}

// Back to the module function, once the Python exception is set.
[[noreturn]] void jump(State& st) { __builtin_longjmp(st.jump, 1); }

// Wrong types and wrong calls are TypeErrors as well.
bool is_type_reason(const char* reason) {
  static const char* const reasons[] = {"notDouble",     "notReal",        "notEnoughInputs",
                                        "tooManyInputs", "unknownKeyword", "repeatedInput"};
  for (const char* r : reasons)
    if (std::strcmp(reason, r) == 0) return true;
  return false;
}

// The Python name of MATLAB argument slot `slot`: the help text's, and for the parts of a
// complex first argument their common stem ("u" for u_re and u_im).
const char* python_name(const Signature& s, int slot, char* buf, std::size_t len) {
  if ((s.options & complex_first) && slot < 2) {
    const char* n = s.names[0];
    std::size_t k = std::strlen(n);
    if (k > 3 && std::strcmp(n + k - 3, "_re") == 0) k -= 3;
    std::snprintf(buf, len, "%.*s", static_cast<int>(k), n);
    return buf;
  }
  return s.names[slot];
}

// The Python parameter a MATLAB slot is read from.
int python_index(const Signature& s, int slot) {
  return (s.options & complex_first) ? (slot < 2 ? 0 : slot - 1) : slot;
}

int python_count(const Signature& s) {
  return (s.options & complex_first) ? s.count() - 1 : s.count();
}

bool word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool equals_upper(const char* word, std::size_t len, const char* name) {
  for (std::size_t i = 0; i < len; ++i) {
    char c = name[i];
    if (c == '\0') return false;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (word[i] != c) return false;
  }
  return name[len] == '\0';
}

// Messages are written as MATLAB's help texts write them; Python's callers read the
// arguments' Python names ("X0" -> "x0", "U_RE" -> "u") and shapes as tuples ("3-by-4"
// -> "(3, 4)").
void pythonize(const Signature& s, const char* in, char* out, std::size_t len) {
  struct Word {
    const char* at;
    std::size_t len;
  };
  auto word_at = [](const char* p) {
    Word w{p, 0};
    while (word_char(p[w.len])) ++w.len;
    return w;
  };
  std::size_t o = 0;
  auto put = [&](const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n && o + 1 < len; ++i) out[o++] = p[i];
  };
  auto put_word = [&](Word w) {
    char buf[32];
    for (int k = 0; k < s.count(); ++k) {
      if (equals_upper(w.at, w.len, s.names[k])) {
        const char* n = python_name(s, k, buf, sizeof buf);
        put(n, std::strlen(n));
        return;
      }
    }
    put(w.at, w.len);
  };
  const char* p = in;
  bool after_word = false;
  while (*p != '\0') {
    if (!word_char(*p) || after_word) {
      after_word = word_char(*p);
      put(p, 1);
      ++p;
      continue;
    }
    const Word w = word_at(p);
    const char* next = p + w.len;
    if (std::strncmp(next, "-by-", 4) == 0 && word_char(next[4])) {
      const Word v = word_at(next + 4);
      put("(", 1);
      put_word(w);
      put(", ", 2);
      put_word(v);
      put(")", 1);
      p = v.at + v.len;
    } else {
      put_word(w);
      p = next;
    }
    after_word = false;
  }
  out[o] = '\0';
}

// Raises `cls` with "<function>: <text>" and the attributes reason and function, then
// ends the call.
[[noreturn]] void raise_as(State& st, PyObject* cls, const char* function, const char* reason,
                           const char* text) {
  char msg[700];
  std::snprintf(msg, sizeof msg, "%s: %s", function, text);
  PyObject* exc = PyObject_CallFunction(cls, "s", msg);
  if (exc != nullptr) {
    PyObject* r = PyUnicode_FromString(reason);
    PyObject* f = PyUnicode_FromString(function);
    if (r != nullptr && f != nullptr && PyObject_SetAttrString(exc, "reason", r) == 0 &&
        PyObject_SetAttrString(exc, "function", f) == 0)
      PyErr_SetObject(cls, exc);
    Py_XDECREF(r);
    Py_XDECREF(f);
    Py_DECREF(exc);
  }
  jump(st);
}

// Raises `cls` (the package's ValueError or TypeError class) with the formatted text.
[[noreturn]] void raise_in(PyObject* cls, const Signature& s, State& st, const char* reason,
                           const char* fmt, ...) __attribute__((format(printf, 5, 6)));

void raise_in(PyObject* cls, const Signature& s, State& st, const char* reason, const char* fmt,
              ...) {
  char text[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  raise_as(st, cls, s.function, reason, text);
}

// The name of a type, e.g. "str" (the limited API has no tp_name).
void type_name(PyObject* type, char* out, std::size_t len) {
  std::snprintf(out, len, "?");
  PyObject* n = PyObject_GetAttrString(type, "__name__");
  const char* s = n == nullptr ? nullptr : PyUnicode_AsUTF8AndSize(n, nullptr);
  if (s != nullptr) std::snprintf(out, len, "%s", s);
  if (s == nullptr) PyErr_Clear();
  Py_XDECREF(n);
}

void type_of(PyObject* obj, char* out, std::size_t len) {
  type_name(reinterpret_cast<PyObject*>(Py_TYPE(obj)), out, len);
}

// NumPy's shape as text, e.g. "(3, 4)" or "(5,)".
void shape_text(PyObject* obj, char* buf, std::size_t len) {
  auto* arr = reinterpret_cast<PyArrayObject*>(obj);
  const int nd = PyArray_NDIM(arr);
  std::size_t at = static_cast<std::size_t>(std::snprintf(buf, len, "("));
  for (int k = 0; k < nd && at < len; ++k)
    at += static_cast<std::size_t>(std::snprintf(buf + at, len - at, k == 0 ? "%lld" : ", %lld",
                                                 static_cast<long long>(PyArray_DIM(arr, k))));
  if (at < len) std::snprintf(buf + at, len - at, nd == 1 ? ",)" : ")");
}

double monotonic_seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Calls shorter than this never take the GIL back; longer ones look this often.
constexpr double signal_poll_seconds = 0.05;

// The GIL released around a kernel, and a pending signal able to stop it: from 50 ms on
// the kernel's blocks ask, at most every 50 ms, with the GIL taken back only for that
// moment, whether a Python signal handler raised; if one did, the kernel returns at once,
// every worker is joined, and finish() gives the handler's exception.
class Released {
 public:
  Released()
      : stop_{{false}, &Released::poll, this}, thread_(PyEval_SaveThread()), scope_(&stop_) {}
  ~Released() {
    if (released_) PyEval_RestoreThread(thread_);
    Py_XDECREF(error_[0]);
    Py_XDECREF(error_[1]);
    Py_XDECREF(error_[2]);
  }
  Released(const Released&) = delete;
  Released& operator=(const Released&) = delete;

  // Takes the GIL back; false, with the signal's exception set, when the kernel stopped.
  bool finish() {
    if (released_) PyEval_RestoreThread(thread_);
    released_ = false;
    if (!stop_.requested.load()) return true;
    if (error_[0] == nullptr) {
      PyErr_SetNone(PyExc_KeyboardInterrupt);
    } else {
      PyErr_Restore(error_[0], error_[1], error_[2]);
      error_[0] = error_[1] = error_[2] = nullptr;
    }
    return false;
  }

 private:
  static bool poll(void* self) {
    Released& r = *static_cast<Released*>(self);
    const double now = monotonic_seconds();
    // The clock starts at the first look, so a call that never looks never reads it.
    if (r.next_poll_ == 0.0) r.next_poll_ = now + signal_poll_seconds;
    if (now < r.next_poll_) return false;
    PyEval_RestoreThread(r.thread_);
    const bool raised = PyErr_CheckSignals() < 0;
    // Held aside while the GIL is released again, and restored by finish().
    if (raised) PyErr_Fetch(&r.error_[0], &r.error_[1], &r.error_[2]);
    r.thread_ = PyEval_SaveThread();
    r.next_poll_ = monotonic_seconds() + signal_poll_seconds;
    return raised;
  }

  par::Stop stop_;
  PyThreadState* thread_;
  double next_poll_ = 0.0;
  PyObject* error_[3] = {};
  par::StopScope scope_;
  bool released_ = true;
};

// Positional and keyword arguments matched to the parameters; the options read.
void parse(const Signature& s, State& st, bool takes_accuracy) {
  const int n = python_count(s);
  const bool takes_workers = (s.options & shares_work) != 0;
  const Entry& e = st.entry;
  char name_buf[32];
  if (e.nargs > n)
    raise_in(backend::type_error, s, st, "tooManyInputs", "takes %d arguments; %zd given.", n,
             e.nargs);
  for (Py_ssize_t k = 0; k < e.nargs; ++k) st.arg[k] = e.args[k];
  // Every argument by position, no keywords: the usual call.
  if (e.nargs == n && e.kwnames == nullptr) return;
  for (int k = static_cast<int>(e.nargs); k < n; ++k) st.arg[k] = nullptr;
  if (e.kwnames != nullptr) {
    const Py_ssize_t nk = PyTuple_Size(e.kwnames);
    for (Py_ssize_t k = 0; k < nk; ++k) {
      const char* key = PyUnicode_AsUTF8AndSize(PyTuple_GetItem(e.kwnames, k), nullptr);
      if (key == nullptr) jump(st);
      PyObject* value = e.args[e.nargs + k];
      if (takes_workers && std::strcmp(key, "workers") == 0) {
        st.workers_arg = value;
        continue;
      }
      if (takes_accuracy && std::strcmp(key, "accuracy") == 0) {
        st.accuracy_arg = value;
        continue;
      }
      int slot = -1;
      for (int j = 0; j < n; ++j) {
        const int matlab = (s.options & complex_first) && j > 0 ? j + 1 : j;
        if (std::strcmp(key, python_name(s, matlab, name_buf, sizeof name_buf)) == 0) slot = j;
      }
      if (slot < 0)
        raise_in(backend::type_error, s, st, "unknownKeyword", "no argument named '%s'.", key);
      if (st.arg[slot] != nullptr)
        raise_in(backend::type_error, s, st, "repeatedInput", "argument '%s' given twice.", key);
      st.arg[slot] = value;
    }
  }
  for (int j = 0; j < n; ++j) {
    if (st.arg[j] == nullptr) {
      const int matlab = (s.options & complex_first) && j > 0 ? j + 1 : j;
      raise_in(backend::type_error, s, st, "notEnoughInputs", "argument '%s' is missing.",
               python_name(s, matlab, name_buf, sizeof name_buf));
    }
  }
}

// The threads a call may use, as scipy.fft counts them: absent or None is 1 (the calling
// thread only, no thread started); N > 0 at most N; a negative value counts back from the
// machine's hardware threads (-1 all of them, -2 all but one). 0, or a count that leaves
// none, is a ValueError; anything but an integer or None a TypeError.
unsigned read_workers(const Signature& s, State& st, PyObject* obj) {
  if (obj == nullptr || obj == Py_None) return 1;
  // Integers only (NumPy's, 0-d integer arrays included), not bool and not float. An
  // object whose __index__ refuses (an array of one element or of floats) is of the
  // wrong type as well; only what is not an ordinary error (KeyboardInterrupt) goes on.
  PyObject* index = PyBool_Check(obj) || !PyIndex_Check(obj) ? nullptr : PyNumber_Index(obj);
  if (index == nullptr) {
    if (PyErr_Occurred() != nullptr) {
      if (!PyErr_ExceptionMatches(PyExc_Exception) || PyErr_ExceptionMatches(PyExc_MemoryError))
        jump(st);
      PyErr_Clear();
    }
    char t[64];
    type_of(obj, t, sizeof t);
    raise_in(backend::type_error, s, st, "badWorkers",
             "workers must be an integer or None; it is %s.", t);
  }
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(index, &overflow);
  Py_DECREF(index);
  if (v == -1 && PyErr_Occurred()) jump(st);
  const long long hw = static_cast<long long>(par::hardware_workers());
  const long long n = overflow > 0   ? static_cast<long long>(par::max_workers)
                      : overflow < 0 ? 0
                      : v < 0        ? hw + 1 + v
                                     : v;
  if (n <= 0) {
    if (v == 0 && overflow == 0)
      raise_in(backend::value_error, s, st, "badWorkers",
               "workers must not be 0 (1 runs on the calling thread, -1 on every core).");
    raise_in(backend::value_error, s, st, "badWorkers",
             "workers counts back past the machine's %lld hardware threads.", hw);
  }
  return n < static_cast<long long>(par::max_workers) ? static_cast<unsigned>(n) : par::max_workers;
}

// The accuracy a call asks for: absent is Accuracy::defined, the str 'full' or 'defined'
// that mode; any other str is a ValueError, anything else a TypeError (reason badOption).
Accuracy read_accuracy(const Signature& s, State& st, PyObject* obj) {
  if (obj == nullptr) return Accuracy::defined;
  if (!PyUnicode_Check(obj)) {
    char t[64];
    type_of(obj, t, sizeof t);
    raise_in(backend::type_error, s, st, "badOption",
             "accuracy must be 'full' or 'defined'; it is %s.", t);
  }
  if (PyUnicode_CompareWithASCIIString(obj, "full") == 0) return Accuracy::full;
  if (PyUnicode_CompareWithASCIIString(obj, "defined") == 0) return Accuracy::defined;
  // The message quotes what it got, its first 40 characters.
  const Py_ssize_t length = PyUnicode_GetLength(obj);
  PyObject* head = PyUnicode_Substring(obj, 0, length < 40 ? length : 40);
  const char* text = head == nullptr ? nullptr : PyUnicode_AsUTF8AndSize(head, nullptr);
  char quoted[200];
  if (text == nullptr) PyErr_Clear();  // a str with lone surrogates: no UTF-8 to quote
  std::snprintf(quoted, sizeof quoted, "%s", text == nullptr ? "?" : text);
  Py_XDECREF(head);
  raise_in(backend::value_error, s, st, "badOption",
           "accuracy must be 'full' or 'defined'; it is '%s%s'.", quoted, length > 40 ? "..." : "");
}

bool in_place(PyArrayObject* arr) {
  return PyArray_TYPE(arr) == NPY_DOUBLE && PyArray_ISALIGNED(arr) && PyArray_ISNOTSWAPPED(arr) &&
         (PyArray_IS_C_CONTIGUOUS(arr) || PyArray_IS_F_CONTIGUOUS(arr));
}

// obj as a NumPy array (a new reference), or a TypeError naming `name`.
PyObject* as_array(const Signature& s, State& st, PyObject* obj, const char* name,
                   bool allow_complex) {
  if (PyArray_Check(obj)) {
    Py_INCREF(obj);
    return obj;
  }
  if (!allow_complex && PyComplex_Check(obj))
    raise_in(backend::type_error, s, st, "notReal", "%s must be real; it is complex.", name);
  PyObject* a = PyArray_FromAny(obj, nullptr, 0, 0, 0, nullptr);
  if (a == nullptr) {
    PyErr_Clear();
    char t[64];
    type_of(obj, t, sizeof t);
    raise_in(backend::type_error, s, st, "notDouble",
             "%s must be a %snumeric array-like; it is %s.", name, allow_complex ? "" : "real ", t);
  }
  return a;
}

// A real array as float64, in place when it is one (either memory order), else a copy:
// by columns for Read::matrix and wherever the array has no order of its own, by rows for
// a C-ordered array read in place. A new reference.
// Real numbers only: floating, integer or bool.
void check_real(const Signature& s, State& st, PyArrayObject* arr, const char* name) {
  const char kind = PyArray_DESCR(arr)->kind;
  if (kind == 'c')
    raise_in(backend::type_error, s, st, "notReal", "%s must be real; it is complex.", name);
  if (kind != 'f' && kind != 'i' && kind != 'u' && kind != 'b') {
    char t[64];
    type_name(reinterpret_cast<PyObject*>(PyArray_DESCR(arr)->typeobj), t, sizeof t);
    raise_in(backend::type_error, s, st, "notDouble",
             "%s must be a real numeric array-like; it has dtype %s.", name, t);
  }
}

// Whether an array of nd dimensions and `size` elements has a shape `read` can take: 1-D
// for a vector, 2-D for a matrix, either for an array; any shape without elements.
bool takes_shape(Read read, int nd, npy_intp size) {
  if (size == 0) return true;
  switch (read) {
    case Read::vector:
    case Read::row:
    case Read::column:
      return nd <= 1;
    case Read::array:
      return nd <= 2;
    case Read::matrix:
    case Read::in_place:
      return nd == 2;
    case Read::rows:
      return nd == 1 || nd == 2;
  }
  return false;
}

// A real array as float64, in place when it is one (either memory order), else a copy:
// by columns for Read::matrix and wherever the array has no order of its own, by rows for
// a C-ordered array read in place. A new reference; an array of a shape `read` cannot
// take comes back as it is, its data never read.
PyObject* as_doubles(const Signature& s, State& st, PyObject* arr_obj, const char* name,
                     Read read) {
  auto* arr = reinterpret_cast<PyArrayObject*>(arr_obj);
  check_real(s, st, arr, name);
  const int nd = PyArray_NDIM(arr);
  const bool by_columns_only =
      read == Read::matrix && nd == 2 && PyArray_DIM(arr, 0) > 1 && PyArray_DIM(arr, 1) > 1;
  if ((in_place(arr) && !(by_columns_only && !PyArray_IS_F_CONTIGUOUS(arr))) ||
      !takes_shape(read, nd, PyArray_SIZE(arr))) {
    Py_INCREF(arr_obj);
    return arr_obj;
  }
  const bool rows = !by_columns_only && nd > 1 && PyArray_IS_C_CONTIGUOUS(arr);
  return PyArray_FromArray(arr, PyArray_DescrFromType(NPY_DOUBLE),
                           NPY_ARRAY_FORCECAST | NPY_ARRAY_ALIGNED |
                               (rows ? NPY_ARRAY_C_CONTIGUOUS : NPY_ARRAY_F_CONTIGUOUS));
}

// An argument of a shape its function cannot take is refused where the MEX hosts check
// the shape of what they read, after every argument's class: at its first shape or
// length check, or at the latest before any result is made.
[[noreturn]] void refuse(const Signature& s, State& st, PyObject* arr, const char* name,
                         Read read) {
  char shape[120];
  shape_text(arr, shape, sizeof shape);
  const bool vector = read == Read::vector || read == Read::row || read == Read::column;
  raise_in(backend::value_error, s, st, "badShape", "%s must be %s; it has shape %s.", name,
           vector                ? "a 1-D array"
           : read == Read::array ? "a 1-D or 2-D array"
                                 : "a 2-D array",
           shape);
}

void refuse_pending(const Signature& s, State& st) {
  if (st.refused != nullptr)
    refuse(s, st, st.refused, st.refused_name, static_cast<Read>(st.refused_read));
}

// The Arg of a float64 array read as `read`.
Arg describe(const Signature& s, State& st, PyObject* obj, const char* name, Read read) {
  auto* arr = reinterpret_cast<PyArrayObject*>(obj);
  const npy_intp size = PyArray_SIZE(arr);
  if (static_cast<std::uint64_t>(size) > 0xffffffffu)
    raise_in(backend::value_error, s, st, "tooLarge", "%s must have fewer than 2^32 elements.",
             name);
  const int nd = PyArray_NDIM(arr);
  Arg a{};
  a.name = name;
  a.array = obj;
  a.strict = true;
  a.read = read;
  if (!takes_shape(read, nd, size)) {
    // Nothing of it can be read: it stands as empty until its refusal.
    a.re = nullptr;
    a.rows = a.cols = a.numel = 0;
    a.wrong_ndim = true;
    if (st.refused == nullptr) {
      st.refused = obj;
      st.refused_name = name;
      st.refused_read = static_cast<int>(read);
    }
    return a;
  }
  a.numel = static_cast<std::uint32_t>(size);
  a.re = size == 0 ? nullptr : static_cast<const double*>(PyArray_DATA(arr));
  const auto len = static_cast<std::uint32_t>(size);
  if (nd == 2 && read != Read::vector && read != Read::row && read != Read::column) {
    a.rows = static_cast<std::uint32_t>(PyArray_DIM(arr, 0));
    a.cols = static_cast<std::uint32_t>(PyArray_DIM(arr, 1));
    a.row_major = size != 0 && a.rows > 1 && a.cols > 1 && !PyArray_IS_F_CONTIGUOUS(arr);
  } else if (size == 0) {
    // Any shape without elements is empty, with no rows and no columns.
    a.rows = a.cols = 0;
  } else {
    return vector_arg(a.re, len, name, obj, read);
  }
  return a;
}

void check_dims(const Call& call, std::uint64_t m, std::uint64_t n) {
  constexpr std::uint64_t max_dim = 0x7fffffffu;
  if (m > max_dim || n > max_dim)
    call.fail("tooLarge", "the result would be %llu-by-%llu, too large.",
              static_cast<unsigned long long>(m), static_cast<unsigned long long>(n));
}

// A new zero-filled array placed in `slot`; throws with MemoryError set when NumPy has
// no room.
double* make(State& st, int slot, int nd, const npy_intp* dims, int type, bool fortran,
             Result kind) {
  PyObject* a = PyArray_ZEROS(nd, const_cast<npy_intp*>(dims), type, fortran ? 1 : 0);
  if (a == nullptr) jump(st);
  claim_out(st, slot);
  st.out[slot] = a;
  st.kind[slot] = kind;
  auto* arr = reinterpret_cast<PyArrayObject*>(a);
  std::uint64_t count = 1;
  for (int k = 0; k < nd; ++k) count *= static_cast<std::uint64_t>(dims[k]);
  st.out_count[slot] = count;
  st.out_data[slot] = st.out_count[slot] == 0 ? nullptr : static_cast<double*>(PyArray_DATA(arr));
  return st.out_data[slot];
}

void check_slot(const Call& call, int slot) {
  if (slot < 0 || slot >= backend::max_outputs) call.fail("internal", "no output slot %d.", slot);
}

// The call's results as Python receives them: the one result, or a tuple.
PyObject* results(State& st) {
  PyObject* r[backend::max_outputs] = {};
  int n = 0;
  for (int k = 0; k < st.out_used; ++k) {
    switch (st.kind[k]) {
      case Result::none:
      case Result::merged:
        continue;
      case Result::array:
        r[n++] = st.out[k];
        st.out[k] = nullptr;
        break;
      case Result::positions: {
        auto* p = static_cast<npy_intp*>(static_cast<void*>(st.out_data[k]));
        for (std::uint64_t i = 0; i < st.out_count[k]; ++i) {
          double d;
          std::memcpy(&d, &p[i], sizeof d);
          p[i] = static_cast<npy_intp>(d) - 1;
        }
        r[n++] = st.out[k];
        st.out[k] = nullptr;
        break;
      }
      case Result::position:
        r[n] = PyLong_FromSsize_t(static_cast<Py_ssize_t>(st.position[k]) - 1);
        if (r[n++] == nullptr) goto failed;
        break;
      case Result::flags: {
        auto* f = static_cast<npy_bool*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(st.out[k])));
        for (std::uint64_t i = 0; i < st.out_count[k]; ++i) f[i] = st.out_data[k][i] != 0.0;
        r[n++] = st.out[k];
        st.out[k] = nullptr;
        break;
      }
    }
  }
  if (n == 1) return r[0];
  {
    PyObject* t = PyTuple_New(n);
    if (t == nullptr) goto failed;
    for (int k = 0; k < n; ++k) PyTuple_SetItem(t, k, r[k]);
    return t;
  }
failed:
  for (int k = 0; k < n; ++k) Py_XDECREF(r[k]);
  return nullptr;
}

// The parts of a complex first argument: u, read once (for its real part), as complex128
// or as float64 with an imaginary part 0.
Arg complex_part(const Signature& signature_, State& st, int slot) {
  static const double zero = 0.0;
  // Read once, for its real part: held[0] is in use from then on.
  if (!(st.held_mask & 1u)) {
    st.held_mask |= 1u;
    st.held[0] = nullptr;
  }
  PyObject*& u = st.held[0];
  if (u == nullptr) {
    u = as_array(signature_, st, st.arg[0], "u", true);
    auto* arr = reinterpret_cast<PyArrayObject*>(u);
    PyObject* d = nullptr;
    if (PyArray_DESCR(arr)->kind == 'c') {
      if (PyArray_NDIM(arr) > 1 && PyArray_SIZE(arr) != 0)
        raise_in(backend::value_error, signature_, st, "badShape",
                 "u must be a 1-D array; it has %d dimensions.", PyArray_NDIM(arr));
      if (PyArray_TYPE(arr) == NPY_CDOUBLE && PyArray_ISALIGNED(arr) && PyArray_ISNOTSWAPPED(arr) &&
          PyArray_IS_C_CONTIGUOUS(arr))
        return complex_part(signature_, st, slot);
      d = PyArray_FromArray(arr, PyArray_DescrFromType(NPY_CDOUBLE),
                            NPY_ARRAY_FORCECAST | NPY_ARRAY_CARRAY_RO);
    } else {
      d = as_doubles(signature_, st, u, "u", Read::column);
    }
    if (d == nullptr) jump(st);
    replace(u, d);
  }
  auto* arr = reinterpret_cast<PyArrayObject*>(u);
  const bool complex = PyArray_DESCR(arr)->kind == 'c';
  Arg a = describe(signature_, st, u, "u", Read::column);
  if (slot == 0) {
    a.stride = complex ? 2 : 1;
  } else if (complex) {
    a.re = a.re == nullptr ? nullptr : a.re + 1;
    a.stride = 2;
  } else {
    a.re = &zero;
    a.stride = 0;
  }
  return a;
}

}  // namespace

namespace backend {

PyObject* finish(Call& call) {
  refuse_pending(call.signature(), call.state());
  return results(call.state());
}

}  // namespace backend

Call::Call(const Signature& signature, const backend::Entry& entry)
    : fp_host_(FpState::enter()), signature_(signature) {
  state_.entry = entry;
}

Call::~Call() {
  State& st = state_;
  for (unsigned m = st.held_mask; m != 0; m &= m - 1) Py_XDECREF(st.held[__builtin_ctz(m)]);
  for (int k = 0; k < st.out_used; ++k) Py_XDECREF(st.out[k]);
  for (int k = 0; k < st.scratch_used; ++k) std::free(st.scratch[k]);
  fp_host_.restore();
}

void Call::need_inputs() const {
  parse(signature_, state_, false);
  state_.workers = read_workers(signature_, state_, state_.workers_arg);
}

Accuracy Call::accuracy() const {
  parse(signature_, state_, true);
  state_.workers = read_workers(signature_, state_, state_.workers_arg);
  return read_accuracy(signature_, state_, state_.accuracy_arg);
}

// Rows of a batch laid out by the package's own layer: taken as they are, never converted.
static Arg batch_rows(const Signature& s, State& st, PyObject* obj, const char* name) {
  if (!PyArray_Check(obj)) raise_in(backend::type_error, s, st, "notDouble", "%s must be an array.", name);
  auto* arr = reinterpret_cast<PyArrayObject*>(obj);
  if (PyArray_TYPE(arr) != NPY_DOUBLE || !PyArray_ISALIGNED(arr) || !PyArray_ISNOTSWAPPED(arr))
    raise_in(backend::type_error, s, st, "notDouble",
             "%s must be an aligned native float64 array.", name);
  const int nd = PyArray_NDIM(arr);
  if (nd != 1 && nd != 2)
    raise_in(backend::value_error, s, st, "badShape", "%s must have 1 or 2 dimensions.", name);
  const npy_intp* shape = PyArray_SHAPE(arr);
  const npy_intp* strides = PyArray_STRIDES(arr);
  const npy_intp item = static_cast<npy_intp>(sizeof(double));
  const npy_intp rows = shape[0], cols = nd == 2 ? shape[1] : 1;
  if (rows > 0 && (strides[0] % item != 0 || (nd == 2 && cols > 1 && strides[1] != item)))
    raise_in(backend::value_error, s, st, "badShape", "%s must have contiguous rows.", name);
  if (static_cast<std::uint64_t>(rows) > 0xffffffffu ||
      static_cast<std::uint64_t>(cols) > 0x7fffffffu)
    raise_in(backend::value_error, s, st, "tooLarge", "%s has too many rows or columns.", name);
  Arg a{};
  a.re = static_cast<const double*>(PyArray_DATA(arr));
  a.rows = static_cast<std::uint32_t>(rows);
  a.cols = static_cast<std::uint32_t>(cols);
  const std::uint64_t numel = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(cols);
  a.numel = numel > 0xffffffffu ? 0xffffffffu : static_cast<std::uint32_t>(numel);
  a.row_stride = rows > 1 ? strides[0] / item : 0;
  a.name = name;
  a.array = obj;
  a.strict = true;
  a.read = Read::rows;
  return a;
}

Arg read_argument(const Call& call, int slot, Read read) {
  const Signature& signature_ = call.signature();
  State& st = call.state();
  const char* name = signature_.names[slot];
  if ((signature_.options & complex_first) && slot < 2) return complex_part(signature_, st, slot);
  PyObject* obj = st.arg[python_index(signature_, slot)];
  if (read == Read::rows) return batch_rows(signature_, st, obj, name);
  // Anything else is converted into an array the state holds from the moment it exists.
  PyObject*& held = hold(st, slot + 1);
  held = as_array(signature_, st, obj, name, false);
  PyObject* d = as_doubles(signature_, st, held, name, read);
  if (d == nullptr) jump(st);
  replace(held, d);
  return describe(signature_, st, d, name, read);
}

double Call::scalar(int slot) const {
  State& st = state_;
  PyObject* obj = st.arg[python_index(signature_, slot)];
  const char* name = signature_.names[slot];
  // Python floats (numpy.float64 included) and ints without an array in between.
  if (PyFloat_Check(obj)) return PyFloat_AsDouble(obj);
  if (PyLong_Check(obj)) {
    const double v = PyLong_AsDouble(obj);
    if (v == -1.0 && PyErr_Occurred()) {
      PyErr_Clear();
      raise_in(backend::value_error, signature_, st, "tooLarge", "%s is too large for a double.",
               name);
    }
    return v;
  }
  PyObject*& held = hold(st, slot + 1);
  held = as_array(signature_, st, obj, name, false);
  auto* arr = reinterpret_cast<PyArrayObject*>(held);
  check_real(signature_, st, arr, name);
  if (PyArray_SIZE(arr) == 0)
    raise_in(backend::value_error, signature_, st, "emptyInput", "%s must not be empty.", name);
  if (PyArray_SIZE(arr) != 1) {
    char shape[120];
    shape_text(held, shape, sizeof shape);
    raise_in(backend::value_error, signature_, st, "badShape",
             "%s must be a single number; it has shape %s.", name, shape);
  }
  PyObject* d = as_doubles(signature_, st, held, name, Read::array);
  if (d == nullptr) jump(st);
  replace(held, d);
  return *static_cast<const double*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(d)));
}

std::int32_t Call::count(int slot) const {
  const double v = scalar(slot);
  // Truncation toward zero must land in the signed 32-bit range; NaN fails both tests.
  if (!(v > -2147483649.0 && v < 2147483648.0))
    raise_in(backend::value_error, signature_, state_, "badCount",
             "%s must be a number within the 32-bit integer range; it is %g.",
             signature_.names[slot], v);
  return static_cast<std::int32_t>(v);
}

void Call::shape_error(const Arg& a, const char* reason, const char* need) const {
  if (a.wrong_ndim) refuse(signature_, state_, a.array, a.name, a.read);
  char shape[120];
  if (a.array != nullptr)
    shape_text(a.array, shape, sizeof shape);
  else
    std::snprintf(shape, sizeof shape, "(%u, %u)", a.rows, a.cols);
  fail(reason, "%s %s; it is %s.", a.name, need, shape);
}

void Call::raise(const char* reason, const char* text) const {
  char python[600];
  pythonize(signature_, text, python, sizeof python);
  raise_as(state_, is_type_reason(reason) ? backend::type_error : backend::value_error,
           signature_.function, reason, python);
}

double* Call::output(int slot, std::uint64_t m, std::uint64_t n, bool row_major) {
  check_slot(*this, slot);
  refuse_pending(signature_, state_);
  check_dims(*this, m, n);
  const npy_intp d[2] = {static_cast<npy_intp>(m), static_cast<npy_intp>(n)};
  return make(state_, slot, 2, d, NPY_DOUBLE, !row_major, Result::array);
}

double* Call::output_column(int slot, std::uint64_t n) {
  check_slot(*this, slot);
  refuse_pending(signature_, state_);
  check_dims(*this, n, 1);
  const npy_intp d[1] = {static_cast<npy_intp>(n)};
  return make(state_, slot, 1, d, NPY_DOUBLE, false, Result::array);
}

double* Call::output_row(int slot, std::uint64_t n) { return output_column(slot, n); }

double* Call::output_positions(int slot, std::uint64_t n) {
  check_slot(*this, slot);
  refuse_pending(signature_, state_);
  check_dims(*this, n, 1);
  const npy_intp d[1] = {static_cast<npy_intp>(n)};
  return make(state_, slot, 1, d, NPY_INTP, false, Result::positions);
}

double* Call::output_position(int slot) {
  check_slot(*this, slot);
  refuse_pending(signature_, state_);
  claim_out(state_, slot);
  state_.kind[slot] = Result::position;
  state_.position[slot] = 0.0;
  return &state_.position[slot];
}

double* Call::output_flags(int slot, std::uint64_t n) {
  check_slot(*this, slot);
  refuse_pending(signature_, state_);
  check_dims(*this, n, 1);
  const npy_intp d[1] = {static_cast<npy_intp>(n)};
  make(state_, slot, 1, d, NPY_BOOL, false, Result::flags);
  // The kernel writes doubles; they become the flags when the call returns.
  double* flags = scratch<double>(n);
  for (std::uint64_t i = 0; i < n; ++i) flags[i] = 0.0;
  state_.out_data[slot] = n == 0 ? nullptr : flags;
  return state_.out_data[slot];
}

std::int32_t* Call::output_int32_column(int slot, std::uint64_t n) {
  check_slot(*this, slot);
  refuse_pending(signature_, state_);
  check_dims(*this, n, 1);
  const npy_intp d[1] = {static_cast<npy_intp>(n)};
  return static_cast<std::int32_t*>(
      static_cast<void*>(make(state_, slot, 1, d, NPY_INT32, false, Result::array)));
}

ComplexOut Call::output_complex_row(int slot, std::uint64_t n) {
  check_slot(*this, slot);
  refuse_pending(signature_, state_);
  check_dims(*this, n, 1);
  const npy_intp d[1] = {static_cast<npy_intp>(n)};
  double* z = make(state_, slot, 1, d, NPY_CDOUBLE, false, Result::array);
  return {z, z == nullptr ? nullptr : z + 1, 2};
}

ComplexOut Call::output_complex_parts(int re_slot, int im_slot, std::uint64_t n) {
  check_slot(*this, im_slot);
  refuse_pending(signature_, state_);
  const ComplexOut z = output_complex_row(re_slot, n);
  claim_out(state_, im_slot);
  state_.kind[im_slot] = Result::merged;
  return z;
}

double* Call::output_shaped_as(int slot, const Arg& x) {
  check_slot(*this, slot);
  refuse_pending(signature_, state_);
  check_dims(*this, x.rows, x.cols);
  // Same shape and memory order as the array read.
  PyObject* a = PyArray_NewLikeArray(reinterpret_cast<PyArrayObject*>(x.array), NPY_KEEPORDER,
                                     PyArray_DescrFromType(NPY_DOUBLE), 0);
  if (a == nullptr) jump(state_);
  claim_out(state_, slot);
  state_.out[slot] = a;
  state_.kind[slot] = Result::array;
  auto* arr = reinterpret_cast<PyArrayObject*>(a);
  const std::uint64_t n = static_cast<std::uint64_t>(PyArray_SIZE(arr));
  if (n == 0) return nullptr;
  auto* d = static_cast<double*>(PyArray_DATA(arr));
  std::memset(d, 0, static_cast<std::size_t>(n) * sizeof(double));
  return d;
}

double* Call::output_vector_as(int slot, const Arg& a) { return output_column(slot, a.numel); }

void* Call::take(std::uint64_t n, std::size_t size) const {
  if (state_.scratch_used == backend::max_scratch) fail("internal", "too many scratch blocks.");
  if (n > SIZE_MAX / size)
    fail("tooLarge", "scratch of %llu elements is too large for this host.",
         static_cast<unsigned long long>(n));
  // Never ask for zero bytes: some allocators answer with a null pointer.
  const std::size_t bytes = n == 0 ? size : static_cast<std::size_t>(n) * size;
  void* p = std::malloc(bytes);
  if (p == nullptr) {
    PyErr_NoMemory();
    jump(state_);
  }
  state_.scratch[state_.scratch_used++] = p;
  return p;
}

void Call::run_brief_kernel(void (*fn)(void*), void* kernel) {
  refuse_pending(signature_, state_);
  PyThreadState* thread = PyEval_SaveThread();
  fn(kernel);
  PyEval_RestoreThread(thread);
}

void Call::run_kernel(void (*fn)(void*), void* kernel) {
  refuse_pending(signature_, state_);
  bool finished;
  {
    // Gone, stop scope and all, before any jump.
    Released unlocked;
    fn(kernel);
    finished = unlocked.finish();
  }
  if (!finished) jump(state_);
}

}  // namespace host
