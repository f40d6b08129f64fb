// The functions for Python: each takes its arguments, checks them, creates its
// outputs and calls the same kernels as the MATLAB gateways, with the GIL released.
// Positions come back 0-based with -1 for none; counts and ranks keep their values.
#define CIRJUMP_IMPORTS_NUMPY
#include "binding.h"

#include <cmath>
#include <cstring>

#include "distributions/factor_default_pmf.h"
#include "distributions/mixed_default_pmf.h"
#include "distributions/sector_default_pmf.h"
#include "transforms/cirjump_mgf.h"
#include "transforms/transform_calls.h"
#include "utilities/active_bounds_c.h"
#include "utilities/density_tidy_c.h"
#include "utilities/grid_bin_index_c2.h"
#include "utilities/grid_poly3_c2.h"
#include "utilities/ordered_find_c.h"
#include "utilities/ordered_merge_c.h"
#include "utilities/preceding_index_c.h"
#include "utilities/rank_positions.h"
#include "utilities/running_peak_c.h"

namespace {

using py::Args;
using py::Array;
using py::Ref;

// find() and preceding() lend an NPY_INTP array to their kernels as doubles, and to_positions()
// then rewrites each element where it stands. With a narrower npy_intp the kernels would write
// past the array's end.
static_assert(sizeof(npy_intp) == sizeof(double), "positions are written as doubles in place");

#define FASTCALL_ARGS PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames
// Declares `names` and `a` in the function that uses it and returns null from there when parse()
// has set an exception. The order of the names fixes the slot numbers passed to the converters
// afterwards. It expands to several statements, so it cannot be the body of an unbraced if.
#define PARSE(fn, ...)                                                                 \
  static const char* const names[] = {__VA_ARGS__};                                    \
  Args a;                                                                              \
  if (!py::parse(a, fn, names, static_cast<int>(sizeof names / sizeof names[0]), args, \
                 nargs, kwnames))                                                      \
  return nullptr

// The same for a function that takes the keyword-only `workers` (read into `workers`).
#define PARSE_WORKERS(fn, ...)                                                          \
  static const char* const names[] = {__VA_ARGS__};                                    \
  Args a;                                                                              \
  unsigned workers = 1;                                                                \
  if (!py::parse(a, fn, names, static_cast<int>(sizeof names / sizeof names[0]), args, \
                 nargs, kwnames, true) ||                                              \
      !py::workers(a, &workers))                                                       \
  return nullptr

// The same for a function that also takes the keyword-only `accuracy` (into `accuracy`).
#define PARSE_WORKERS_ACCURACY(fn, ...)                                                 \
  static const char* const names[] = {__VA_ARGS__};                                    \
  Args a;                                                                              \
  unsigned workers = 1;                                                                \
  Accuracy accuracy = Accuracy::defined;                                               \
  if (!py::parse(a, fn, names, static_cast<int>(sizeof names / sizeof names[0]), args, \
                 nargs, kwnames, true, true) ||                                        \
      !py::workers(a, &workers) || !py::accuracy(a, &accuracy))                        \
  return nullptr

// Scratch that is released on every path out of a function.
template <class T>
struct Scratch {
  T* p;
  // Takes one element more than asked for, so that n = 0 still yields a real block. The memory is
  // uninitialised and no constructor of T runs; the caller has to test p for null. The raw
  // allocator does not need the GIL.
  explicit Scratch(std::uint64_t n) : p(static_cast<T*>(PyMem_RawMalloc((n + 1) * sizeof(T)))) {}
  ~Scratch() { PyMem_RawFree(p); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

// Returns null either way, for use as `return no_memory(p)`; the exception is set only when p is
// null.
PyObject* no_memory(const void* p) { return p == nullptr ? PyErr_NoMemory() : nullptr; }

// Turns the kernel's 1-based doubles (0 for none) into 0-based positions, -1 for none, in
// the same 8 bytes.
void to_positions(PyObject* arr, std::uint64_t n) {
  // Plain memory work without Python calls, so callers run it with the GIL released. It must run
  // once per array: a second pass would read the integers as doubles.
  auto* p = static_cast<npy_intp*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(arr)));
  for (std::uint64_t i = 0; i < n; ++i) {
    double d;
    // The bytes hold a double while p points to npy_intp; memcpy reads them without breaking the
    // aliasing rules. 3.0 becomes 2 and 0.0 becomes -1.
    std::memcpy(&d, &p[i], sizeof d);
    p[i] = static_cast<npy_intp>(d) - 1;
  }
}

// A 2-D float64 matrix in the kernels' column-major layout: a C-ordered one with more than
// one row and column is copied (coefficient and density tables, small beside the grid).
bool column_major(const Args& a, Array& m) {
  // One row or one column lies the same way in both orders and needs no copy.
  if (m.size == 0 || !m.c_order || m.rows == 1 || m.cols == 1) return true;
  PyObject* copy = PyArray_FromArray(m.owner.array(), PyArray_DescrFromType(NPY_DOUBLE),
                                     NPY_ARRAY_F_CONTIGUOUS | NPY_ARRAY_ALIGNED);
  if (copy == nullptr) return false;
  // Replacing the owner may free the buffer that m.data points into, so data is read again from
  // the copy.
  m.owner.reset(copy);
  m.data = static_cast<const double*>(PyArray_DATA(m.owner.array()));
  m.c_order = false;
  (void)a;
  return true;
}

// The (n - 1)-by-4 coefficients of a cubic with n breaks.
bool cubic_coefs(const Args& a, int slot, const char* name, const char* breaks, std::uint32_t n,
                 Array& coefs) {
  if (!py::matrix(a, slot, name, &coefs)) return false;
  // n has to be at least 2, or this would come out as 0 or wrap around; the callers run
  // cubic_breaks() first.
  const std::uint64_t pieces = static_cast<std::uint64_t>(n) - 1;
  // Too few elements and a wrong shape get different reasons. With 5 breaks there are 4 pieces and
  // 16 elements: (3, 4) is tooShort, while (2, 8) holds enough and is badShape.
  if (coefs.size < 4 * pieces)
    return py::fail(py::value_error, a.function, "tooShort",
                    "%s must be (%llu, 4), a row of 4 per piece of %s; it is (%llu, %llu).",
                    name, static_cast<unsigned long long>(pieces), breaks,
                    static_cast<unsigned long long>(coefs.rows),
                    static_cast<unsigned long long>(coefs.cols));
  if (coefs.rows != pieces || coefs.cols != 4)
    return py::fail(py::value_error, a.function, "badShape",
                    "%s must be (%llu, 4), a row of 4 per piece of %s; it is (%llu, %llu).",
                    name, static_cast<unsigned long long>(pieces), breaks,
                    static_cast<unsigned long long>(coefs.rows),
                    static_cast<unsigned long long>(coefs.cols));
  return column_major(a, coefs);
}

// Breaks of a cubic: at least two, within the signed 32-bit range of the bin indices.
bool cubic_breaks(const Args& a, int slot, const char* name, Array& breaks) {
  if (!py::vector(a, slot, name, &breaks)) return false;
  if (!py::fits_int32(a, breaks.size, name)) return false;
  if (breaks.size < 2)
    return py::fail(py::value_error, a.function, "tooShort",
                    "%s must have at least two elements; it has %llu.", name,
                    static_cast<unsigned long long>(breaks.size));
  return true;
}

// ---- Jump-CIR transforms --------------------------------------------------------------

using TransformVector = void (*)(Strided, Strided, StridedIn, StridedIn, const double*,
                                 const double*, const double*, const double*, const double*,
                                 const double*, const double*, std::uint32_t, Accuracy,
                                 unsigned);

// Shared by cf() and logcf(), which differ in the kernel and in the name shown in messages. u may
// be complex or real: either way the kernel sees its real and imaginary parts as two strided
// views, and writes its result as the two halves of a complex128 array.
PyObject* complex_transform(const char* fn, TransformVector transform, PyObject* const* args,
                            Py_ssize_t nargs, PyObject* kwnames) {
  static const char* const names[] = {"u", "x0", "kappa", "theta", "sigma", "l", "mu", "T"};
  Args a;
  unsigned workers = 1;
  Accuracy accuracy = Accuracy::defined;
  if (!py::parse(a, fn, names, 8, args, nargs, kwnames, true, true) ||
      !py::workers(a, &workers) || !py::accuracy(a, &accuracy))
    return nullptr;
  // Serves a real u: with a step of 0 the kernel reads this one zero for every element, so no
  // array of zeros is needed.
  static const double zero = 0.0;
  StridedIn u_re{nullptr, 1}, u_im{&zero, 0};
  std::uint64_t m = 0;
  // held and real_u own converted memory that u_re and u_im may point into, so both have to
  // outlive the kernel call.
  Ref held;
  Array real_u;
  PyObject* obj = a.v[0];
  PyArrayObject* arr = nullptr;
  if (PyArray_Check(obj)) {
    arr = reinterpret_cast<PyArrayObject*>(obj);
  } else {
    // Any array-like (lists, complex numbers, objects with __array__): its dtype decides.
    held.reset(PyArray_FromAny(obj, nullptr, 0, 0, 0, nullptr));
    if (held.get() == nullptr) {
      PyErr_Clear();
      return py::fail(py::type_error, fn, "notDouble",
                      "u must be a numeric array-like; it is %s.", Py_TYPE(obj)->tp_name),
             nullptr;
    }
    arr = held.array();
  }
  // Kind 'c' covers complex64 and long double complex as well; those are converted to complex128
  // below.
  if (arr != nullptr && PyArray_DESCR(arr)->kind == 'c') {
    if (PyArray_NDIM(arr) > 1 && PyArray_SIZE(arr) != 0)
      return py::fail(py::value_error, fn, "badShape", "u must be a 1-D array; it has %d "
                      "dimensions.", PyArray_NDIM(arr)),
             nullptr;
    if (!(PyArray_TYPE(arr) == NPY_CDOUBLE && PyArray_ISALIGNED(arr) &&
          PyArray_ISNOTSWAPPED(arr) && PyArray_IS_C_CONTIGUOUS(arr))) {
      PyObject* copy = PyArray_FromArray(arr, PyArray_DescrFromType(NPY_CDOUBLE),
                                         NPY_ARRAY_FORCECAST | NPY_ARRAY_CARRAY_RO);
      if (copy == nullptr) return nullptr;
      // The reset may free the array that arr points to, hence the new reading of arr right after.
      held.reset(copy);
      arr = held.array();
    }
    m = static_cast<std::uint64_t>(PyArray_SIZE(arr));
    // A complex128 element is a pair of doubles, so element i has its real part at d[2 * i] and
    // its imaginary part at d[2 * i + 1].
    const double* d = static_cast<const double*>(PyArray_DATA(arr));
    u_re = {d, 2};
    u_im = {d + 1, 2};
  } else {
    // A real u: the imaginary part is 0 for every element (an array-like converted
    // above is not converted again).
    if (held.get() != nullptr) a.v[0] = held.get();
    if (!py::vector(a, 0, "u", &real_u)) return nullptr;
    m = real_u.size;
    u_re = {real_u.data, 1};
  }
  // array() has held a real u to this limit already; a complex u meets it here, before m is cast
  // to 32 bits.
  if (m > 0xffffffffu)
    return py::fail(py::value_error, fn, "tooLarge", "u must have fewer than 2^32 elements."),
           nullptr;
  double p[7];
  for (int k = 0; k < 7; ++k)
    if (!py::scalar(a, k + 1, names[k + 1], &p[k])) return nullptr;

  Ref out(py::zeros_1d(m, NPY_CDOUBLE));
  if (out.get() == nullptr) return nullptr;
  double* o = py::doubles(out.get());
  // Built last, when nothing that needs the GIL is left to do before the kernel. As the last local
  // it is also destroyed first, so the GIL is back before the references above are dropped.
  py::Released unlocked;
  transform({o, 2}, {o + 1, 2}, u_re, u_im, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6],
            static_cast<std::uint32_t>(m), accuracy, workers);
  // After a stop, out still owns the half-written array and frees it on return.
  return unlocked.finish() ? out.release() : nullptr;
}

PyObject* cf(FASTCALL_ARGS) {
  return complex_transform("cirjump_cf_c", cirjump_cf_vector, args, nargs, kwnames);
}

PyObject* logcf(FASTCALL_ARGS) {
  return complex_transform("cirjump_logcf_c", cirjump_logcf_vector, args, nargs, kwnames);
}

// x0 and the per-name parameters: m names, each vector exactly m long.
struct Names {
  Array x0, kappa, theta, sigma, l, mu, u, T;
};

bool per_name(const Args& a, int slot, const char* name, std::uint64_t m, Array& v) {
  return py::vector(a, slot, name, &v) && py::exact_length(a, v, m, "one per name, as x0");
}

// The result has one row per name and as many columns as cirjump_quarter_count() finds for T, in
// column-major order. T is slot 6 and u slot 7 here, while timed() has u at slot 6.
PyObject* quarterly(FASTCALL_ARGS) {
  static const char fn[] = "cirjump_quarterly_c";
  PARSE_WORKERS_ACCURACY(fn, "x0", "kappa", "theta", "sigma", "l", "mu", "T", "u");
  Names k;
  if (!py::vector(a, 0, "x0", &k.x0) || !py::fits_int32(a, k.x0.size, "the number of names"))
    return nullptr;
  const std::uint64_t m = k.x0.size;
  if (!per_name(a, 1, "kappa", m, k.kappa) || !per_name(a, 2, "theta", m, k.theta) ||
      !per_name(a, 3, "sigma", m, k.sigma) || !per_name(a, 4, "l", m, k.l) ||
      !per_name(a, 5, "mu", m, k.mu) || !per_name(a, 6, "T", m, k.T) ||
      !per_name(a, 7, "u", m, k.u))
    return nullptr;
  const std::uint32_t mm = static_cast<std::uint32_t>(m);
  std::int32_t ncols = 0;
  // The limit in the message is the 32-bit one counted in quarters: 536870911.75 * 4 = 2147483647.
  // The column count is needed to create the output, so this runs ahead of the allocation.
  if (!cirjump_quarter_count(k.T.data, mm, &ncols))
    return py::fail(py::value_error, fn, "badMaturity",
                    "the largest maturity in T must be finite and at most 536870911.75 "
                    "years, so that its quarters fit a 32-bit count."),
           nullptr;
  Ref out(py::zeros_2d(m, static_cast<std::uint64_t>(ncols), NPY_DOUBLE, true));
  if (out.get() == nullptr) return nullptr;
  // Without names or without quarters the empty array goes back with its shape, and the kernel is
  // not called.
  if (m * static_cast<std::uint64_t>(ncols) == 0) return out.release();
  Scratch<double> start(m);
  if (start.p == nullptr) return no_memory(start.p);
  double* v = py::doubles(out.get());
  py::Released unlocked;
  cirjump_quarterly_grid(k.x0.data, k.kappa.data, k.theta.data, k.sigma.data, k.l.data,
                         k.mu.data, k.T.data, k.u.data, v, mm, ncols, start.p, accuracy,
                         workers);
  return unlocked.finish() ? out.release() : nullptr;
}

// The result takes the memory order of times, and that order picks the kernel: one that works name
// by name for C order, the column-major one otherwise.
PyObject* timed(FASTCALL_ARGS) {
  static const char fn[] = "cirjump_timed_c";
  PARSE_WORKERS_ACCURACY(fn, "x0", "kappa", "theta", "sigma", "l", "mu", "u", "times");
  Names k;
  Array times;
  if (!py::vector(a, 0, "x0", &k.x0) || !py::fits_int32(a, k.x0.size, "the number of names"))
    return nullptr;
  const std::uint64_t m = k.x0.size;
  if (!per_name(a, 1, "kappa", m, k.kappa) || !per_name(a, 2, "theta", m, k.theta) ||
      !per_name(a, 3, "sigma", m, k.sigma) || !per_name(a, 4, "l", m, k.l) ||
      !per_name(a, 5, "mu", m, k.mu) || !per_name(a, 6, "u", m, k.u) ||
      !py::matrix(a, 7, "times", &times))
    return nullptr;
  // Without names, or without times, any shape gives an empty result, as in the MATLAB
  // call; columns of times without rows are times that are not there.
  const bool rows_wrong = times.ndim == 2 && m > 0 && times.size != 0 && times.rows != m;
  // An empty times that is not 2-D asks for no times.
  const std::uint64_t n = times.ndim == 2 ? times.cols : 0;
  // For 3 names, times of shape (2, 5) is badShape; (0, 5) has no elements where 15 are needed and
  // is tooShort; (3, 0) asks for nothing and passes. With no names m * n is 0, so (4, 5) passes as
  // well and gives a (0, 5) result.
  if (rows_wrong || times.size < m * n)
    return py::fail(py::value_error, fn, rows_wrong ? "badShape" : "tooShort",
                    "times must have one row per name, %llu; it is (%llu, %llu).",
                    static_cast<unsigned long long>(m), static_cast<unsigned long long>(times.rows),
                    static_cast<unsigned long long>(times.cols)),
           nullptr;
  // array() bounds the number of elements, not the columns of an empty matrix, and the kernels
  // take n as a signed 32-bit count.
  if (!py::fits_int32(a, n, "the number of times")) return nullptr;
  Ref out(py::zeros_2d(m, n, NPY_DOUBLE, !times.c_order));
  if (out.get() == nullptr) return nullptr;
  // An empty argument has null data; returning here keeps it from the kernel.
  if (m * n == 0) return out.release();
  double* v = py::doubles(out.get());
  const std::int32_t mi = static_cast<std::int32_t>(m), ni = static_cast<std::int32_t>(n);
  const bool by_rows = times.c_order;
  py::Released unlocked;
  if (!by_rows)
    cirjump_timed_parallel(k.x0.data, times.data, k.kappa.data, k.theta.data, k.sigma.data,
                           k.l.data, k.mu.data, v, k.u.data, mi, ni, accuracy, workers);
  else  // row i of a C-ordered matrix is one name's contiguous block of n times
    cirjump_timed_rows_parallel(k.x0.data, times.data, k.kappa.data, k.theta.data, k.sigma.data,
                                k.l.data, k.mu.data, v, k.u.data, mi, ni, accuracy, workers);
  return unlocked.finish() ? out.release() : nullptr;
}

// Grid points from a count argument: a negative count asks for none.
bool grid_points(const Args& a, int slot, std::int32_t* count) {
  if (!py::count(a, slot, "count", count)) return false;
  // Without this a negative count would turn into a huge length when cast to std::uint64_t; -3
  // becomes 0.
  if (*count < 0) *count = 0;
  return true;
}

PyObject* gridded(FASTCALL_ARGS) {
  static const char fn[] = "gridded_cf_c";
  PARSE_WORKERS(fn, "h", "count", "breaks_re", "coefs_re", "breaks_im", "coefs_im");
  double h;
  std::int32_t count;
  Array breaks_re, coefs_re, breaks_im, coefs_im;
  if (!py::scalar(a, 0, "h", &h) || !grid_points(a, 1, &count) ||
      !cubic_breaks(a, 2, "breaks_re", breaks_re))
    return nullptr;
  const std::uint32_t n = static_cast<std::uint32_t>(breaks_re.size);
  // Both parts share one n: breaks_im must be as long as breaks_re, which also gives it the two
  // elements that cubic_breaks() asks for, and coefs_im is measured against the same n.
  if (!cubic_coefs(a, 3, "coefs_re", "breaks_re", n, coefs_re) ||
      !py::vector(a, 4, "breaks_im", &breaks_im) ||
      !py::exact_length(a, breaks_im, n, "as many as breaks_re") ||
      !cubic_coefs(a, 5, "coefs_im", "breaks_re", n, coefs_im))
    return nullptr;
  Ref out(py::zeros_1d(static_cast<std::uint64_t>(count), NPY_CDOUBLE));
  if (out.get() == nullptr) return nullptr;
  if (count == 0) return out.release();
  Scratch<double> values(gridded_cf_scratch(count));
  if (values.p == nullptr) return no_memory(values.p);
  Scratch<std::int32_t> pieces(gridded_cf_scratch(count));
  if (pieces.p == nullptr) return no_memory(pieces.p);
  double* z = py::doubles(out.get());
  py::Released unlocked;
  gridded_cf(z, z + 1, 2, &h, breaks_re.data, coefs_re.data, breaks_im.data, coefs_im.data,
             count, n, values.p, pieces.p, workers);
  return unlocked.finish() ? out.release() : nullptr;
}

// ---- Default-count distributions ------------------------------------------------------

// The portfolio: n names from the length of w, one loading in a for each.
bool portfolio(const Args& a, Array& la, Array& w, std::uint32_t* n) {
  // Both vectors are converted before either length is looked at, so a wrong type in w is reported
  // ahead of lengths that do not match. n may be 0 and stays below 2^31, so n + 1 cannot overflow.
  if (!py::vector(a, 0, "a", &la) || !py::vector(a, 1, "w", &w) ||
      !py::fits_int32(a, w.size, "the number of names") ||
      !py::exact_length(a, la, w.size, "one loading per name of w"))
    return false;
  *n = static_cast<std::uint32_t>(w.size);
  return true;
}

PyObject* factor(FASTCALL_ARGS) {
  static const char fn[] = "factor_default_pmf_c2";
  PARSE(fn, "a", "w", "x");
  Array la, w;
  std::uint32_t n;
  double x;
  if (!portfolio(a, la, w, &n) || !py::scalar(a, 2, "x", &x)) return nullptr;
  // One entry for each default count from 0 to n, hence n + 1: 125 names give 126.
  Ref out(py::zeros_1d(static_cast<std::uint64_t>(n) + 1, NPY_DOUBLE));
  if (out.get() == nullptr) return nullptr;
  Scratch<double> p(n);
  if (p.p == nullptr) return no_memory(p.p);
  double* d = py::doubles(out.get());
  py::Released unlocked;
  factor_default_pmf_c2(d, la.data, w.data, &x, n, p.p);
  return unlocked.finish() ? out.release() : nullptr;
}

PyObject* sector(FASTCALL_ARGS) {
  static const char fn[] = "sector_default_pmf_c";
  PARSE(fn, "a", "w", "x", "sector", "c", "ya", "yb");
  Array la, w, sec, c, ya, yb;
  std::uint32_t n;
  double x;
  if (!portfolio(a, la, w, &n) || !py::scalar(a, 2, "x", &x) ||
      !py::vector(a, 3, "sector", &sec) || !py::exact_length(a, sec, n, "one per name of w") ||
      !py::vector(a, 4, "c", &c) || !py::exact_length(a, c, n, "one per name of w") ||
      !py::vector(a, 5, "ya", &ya) || !py::vector(a, 6, "yb", &yb) ||
      !py::exact_length(a, yb, ya.size, "one per sector, as ya"))
    return nullptr;
  const std::uint32_t nsec = static_cast<std::uint32_t>(ya.size);
  // Sector numbers are 1-based, as in the MATLAB call: they select entries of ya and yb.
  // The kernel indexes with the checked copy, which no other thread can rewrite.
  Scratch<std::uint32_t> index(nsec > 0 ? n : 0);
  if (index.p == nullptr) return no_memory(index.p);
  // With ya empty there are no valid numbers to check against, so sector is not looked at beyond
  // its length.
  if (nsec > 0) {
    // f tells the kind of fault, the element and, for a bad number, its value; for an element out
    // of order `at` is the later of the pair.
    const SectorFault f = sector_indices(sec.data, n, nsec, index.p);
    if (f.kind == SectorFault::not_a_sector)
      return py::fail(py::value_error, fn, "badSector",
                      "sector must hold whole numbers from 1 to the length of ya (%u); "
                      "element %u is %g.", nsec, f.at, f.value),
             nullptr;
    if (f.kind == SectorFault::unsorted)
      return py::fail(py::value_error, fn, "unsortedSector",
                      "sector must be in ascending order; element %u is below element %u.",
                      f.at, f.at - 1),
             nullptr;
  }
  Ref out(py::zeros_1d(static_cast<std::uint64_t>(n) + 1, NPY_DOUBLE));
  if (out.get() == nullptr) return nullptr;
  const std::uint64_t len = static_cast<std::uint64_t>(n) + 1;
  // One block holds four pieces, two of n and two of n + 1. For n = 3 that is 14 doubles, with pa
  // at 0, pb at 3, ta at 6 and tb at 10.
  Scratch<double> s(2 * static_cast<std::uint64_t>(n) + 2 * len);
  if (s.p == nullptr) return no_memory(s.p);
  double* pa = s.p;
  double* pb = pa + n;
  double* ta = pb + n;
  double* tb = ta + len;
  double* d = py::doubles(out.get());
  py::Released unlocked;
  sector_default_pmf_c(d, la.data, w.data, &x, n, nsec, index.p, c.data, ya.data, yb.data, pa,
                       pb, ta, tb);
  return unlocked.finish() ? out.release() : nullptr;
}

PyObject* mixed(FASTCALL_ARGS) {
  static const char fn[] = "mixed_default_pmf3";
  PARSE_WORKERS_ACCURACY(fn, "a", "w", "breaks", "dens");
  Array la, w, breaks, dens;
  std::uint32_t n;
  if (!portfolio(a, la, w, &n) || !py::vector(a, 2, "breaks", &breaks) ||
      !py::fits_int32(a, breaks.size, "the number of breaks") || !py::matrix(a, 3, "dens", &dens))
    return nullptr;
  // With 0 or 1 break there are no intervals and dens is not checked against them, which also
  // keeps nbreaks - 1 from wrapping in the test. For 5 breaks dens needs 4 columns: (10, 3) is
  // badShape, (10, 0) is tooShort, and (0, 7) passes as a rule without points.
  const std::uint32_t nbreaks = static_cast<std::uint32_t>(breaks.size);
  // dens without elements is short only with rows (nodes) and no intervals; without rows
  // it is a rule of no points, all NaN, as in the MATLAB call.
  if (nbreaks > 1 && (dens.size == 0 ? dens.rows != 0 : dens.cols != nbreaks - 1))
    return py::fail(py::value_error, fn, dens.size == 0 ? "tooShort" : "badShape",
                    "dens must be (points, %u), one column per interval of breaks; it is "
                    "(%llu, %llu).", nbreaks - 1, static_cast<unsigned long long>(dens.rows),
                    static_cast<unsigned long long>(dens.cols)),
           nullptr;
  if (!column_major(a, dens)) return nullptr;
  const std::uint32_t npts = static_cast<std::uint32_t>(dens.rows);
  // The sums start from the new array's zeros.
  Ref out(py::zeros_1d(static_cast<std::uint64_t>(n) + 1, NPY_DOUBLE));
  if (out.get() == nullptr) return nullptr;
  // For one worker p (n) and cond (n + 1); with more, each one's p and the conditional
  // distributions they hand over.
  const unsigned k = wrapper_loss_dist_workers(workers, n, nbreaks, npts);
  // k is settled first because the scratch is sized for it. The kernel has to get this same k, not
  // `workers`, or the block would not match.
  Scratch<double> p(wrapper_loss_dist_scratch(n, nbreaks, npts, k));
  if (p.p == nullptr) return no_memory(p.p);
  double* d = py::doubles(out.get());
  py::Released unlocked;
  wrapper_loss_dist_parallel(d, la.data, w.data, breaks.data, dens.data, n, nbreaks, npts, p.p,
                             accuracy, k);
  return unlocked.finish() ? out.release() : nullptr;
}

// ---- Sorted-vector and curve utilities ------------------------------------------------

PyObject* bin_index(FASTCALL_ARGS) {
  static const char fn[] = "grid_bin_index_c2";
  PARSE(fn, "h", "count", "breaks");
  double h;
  std::int32_t count;
  Array breaks;
  if (!py::scalar(a, 0, "h", &h) || !grid_points(a, 1, &count) ||
      !py::vector(a, 2, "breaks", &breaks) || !py::fits_int32(a, breaks.size, "breaks' length"))
    return nullptr;
  PyObject* out = py::zeros_1d(static_cast<std::uint64_t>(count), NPY_INT32);
  if (out == nullptr) return nullptr;
  auto* idx = static_cast<std::int32_t*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(out)));
  const std::uint32_t n = static_cast<std::uint32_t>(breaks.size);
  // The GIL is given up without a Released, so a signal waits until the kernel is done. The macro
  // opens a block that Py_END_ALLOW_THREADS closes; a return in between would leave the function
  // without the GIL.
  Py_BEGIN_ALLOW_THREADS
  grid_bin_index_c2(idx, &h, breaks.data, count, n);
  Py_END_ALLOW_THREADS
  return out;
}

PyObject* poly3(FASTCALL_ARGS) {
  static const char fn[] = "grid_poly3_c2";
  PARSE_WORKERS(fn, "h", "count", "breaks", "coefs");
  double h;
  std::int32_t count;
  Array breaks, coefs;
  if (!py::scalar(a, 0, "h", &h) || !grid_points(a, 1, &count) ||
      !cubic_breaks(a, 2, "breaks", breaks))
    return nullptr;
  const std::uint32_t n = static_cast<std::uint32_t>(breaks.size);
  if (!cubic_coefs(a, 3, "coefs", "breaks", n, coefs)) return nullptr;
  Ref out(py::zeros_1d(static_cast<std::uint64_t>(count), NPY_DOUBLE));
  // Two cases leave here: a failed allocation returns null with its exception, and a count of 0
  // returns the empty array.
  if (out.get() == nullptr || count == 0) return out.release();
  Scratch<std::int32_t> idx(static_cast<std::uint64_t>(count));
  if (idx.p == nullptr) return no_memory(idx.p);
  double* v = py::doubles(out.get());
  py::Released unlocked;
  grid_poly3_curve(&h, v, breaks.data, coefs.data, idx.p, count, static_cast<std::int32_t>(n),
                   workers);
  return unlocked.finish() ? out.release() : nullptr;
}

// Returns a pair of arrays as long as a: whether the element was found in b, and its position
// there.
PyObject* find(FASTCALL_ARGS) {
  static const char fn[] = "ordered_find_c";
  PARSE(fn, "a", "b");
  Array va, vb;
  if (!py::vector(a, 0, "a", &va) || !py::vector(a, 1, "b", &vb)) return nullptr;
  const std::uint64_t la = va.size, lb = vb.size;
  Ref found(py::zeros_1d(la, NPY_BOOL));
  Ref pos(py::zeros_1d(la, NPY_INTP));
  if (found.get() == nullptr || pos.get() == nullptr) return nullptr;
  // The kernel writes its flags as doubles, so they go through scratch and are narrowed to NumPy
  // bools afterwards.
  Scratch<double> flags(la);
  if (flags.p == nullptr) return no_memory(flags.p);
  // Scratch comes uninitialised, and with b empty the kernel is not called to fill it. Zero bytes
  // read as 0.0.
  std::memset(flags.p, 0, la * sizeof(double));
  auto* f = static_cast<npy_bool*>(PyArray_DATA(found.array()));
  // The integer array is lent to the kernel as doubles. Its zero bytes read as 0.0, so an element
  // left untouched becomes -1 in to_positions().
  double* p = py::doubles(pos.get());
  Py_BEGIN_ALLOW_THREADS
  // With no reference values every flag and position stays 0 (none).
  if (lb != 0)
    ordered_find_c(flags.p, p, va.data, vb.data, static_cast<double>(la), static_cast<double>(lb));
  for (std::uint64_t i = 0; i < la; ++i) f[i] = flags.p[i] != 0.0;
  to_positions(pos.get(), la);
  Py_END_ALLOW_THREADS
  return PyTuple_Pack(2, found.get(), pos.get());
}

PyObject* merge(FASTCALL_ARGS) {
  static const char fn[] = "ordered_merge_c";
  PARSE(fn, "a", "b");
  Array va, vb;
  if (!py::vector(a, 0, "a", &va) || !py::vector(a, 1, "b", &vb)) return nullptr;
  // Both sizes are below 2^32, so the 64-bit sum cannot wrap. The limit below is put on the sum
  // because k counts the merged result in 32 bits.
  const std::uint64_t most = va.size + vb.size;
  if (!py::fits_int32(a, most, "the length of a and b together")) return nullptr;
  // Merged straight into the result, which then gives back the part the merge left over.
  Ref out(py::zeros_1d(most, NPY_DOUBLE));
  if (out.get() == nullptr) return nullptr;
  std::uint32_t k = 0;
  double* u = py::doubles(out.get());
  Py_BEGIN_ALLOW_THREADS
  ordered_merge_c(u, &k, va.data, vb.data, static_cast<std::uint32_t>(va.size),
                  static_cast<std::uint32_t>(vb.size));
  Py_END_ALLOW_THREADS
  if (k != most) {
    // When 3 and 4 elements merge into 5, the array shrinks from 7 to 5. The 0 switches off
    // NumPy's reference check, as this new array has not been handed out yet. The data may move,
    // so u must not be used after the resize.
    npy_intp d[1] = {static_cast<npy_intp>(k)};
    PyArray_Dims shape = {d, 1};
    PyObject* r = PyArray_Resize(out.array(), &shape, 0, NPY_CORDER);
    if (r == nullptr) return nullptr;
    // PyArray_Resize() returns a new reference to None, which is not needed.
    Py_DECREF(r);
  }
  return out.release();
}

PyObject* preceding(FASTCALL_ARGS) {
  static const char fn[] = "preceding_index_c";
  PARSE(fn, "ref", "queries");
  Array ref, q;
  if (!py::vector(a, 0, "ref", &ref) || !py::vector(a, 1, "queries", &q)) return nullptr;
  PyObject* out = py::zeros_1d(q.size, NPY_INTP);
  if (out == nullptr) return nullptr;
  double* p = py::doubles(out);
  const std::uint64_t n = ref.size, nq = q.size;
  Py_BEGIN_ALLOW_THREADS
  // With no reference value every position stays none.
  if (n != 0 && nq != 0)
    preceding_index_c(p, ref.data, q.data, static_cast<std::uint32_t>(n),
                      static_cast<std::uint32_t>(nq));
  // Has to run even when the kernel was skipped: the array then still holds zeros, which become
  // -1.
  to_positions(out, nq);
  Py_END_ALLOW_THREADS
  return out;
}

PyObject* peak(FASTCALL_ARGS) {
  static const char fn[] = "running_peak_c";
  PARSE(fn, "x");
  Array x;
  // One and two dimensions are both taken, so neither vector() nor matrix() fits; a 0-d x counts
  // as a vector of one.
  if (!py::array(a, 0, "x", 2, &x)) return nullptr;
  // Same shape and memory order as x.
  PyObject* out = PyArray_NewLikeArray(x.owner.array(), NPY_KEEPORDER,
                                       PyArray_DescrFromType(NPY_DOUBLE), 0);
  if (out == nullptr || x.size == 0) return out;
  double* v = py::doubles(out);
  const bool matrix = x.ndim == 2;
  const std::uint32_t m = static_cast<std::uint32_t>(x.rows);
  const std::uint32_t n = static_cast<std::uint32_t>(x.cols);
  // The output was made in the memory order of x.owner, the view the kernel reads, so x.data and v
  // share one layout.
  const bool by_rows = matrix && x.c_order;
  const std::uint32_t len = static_cast<std::uint32_t>(x.size);
  Py_BEGIN_ALLOW_THREADS
  if (!matrix) {
    // A vector runs along its length, as a MATLAB row does.
    running_peak_c(x.data, v, 1, len);
  } else if (!by_rows) {
    running_peak_c(x.data, v, m, n);
  } else {
    // Row i of a C-ordered matrix is a contiguous 1-by-n block.
    for (std::uint32_t i = 0; i < m; ++i) {
      // Rows follow each other without gaps: in a 3-by-4 matrix row 2 starts at element 8, in
      // x.data as in v.
      const std::size_t r = static_cast<std::size_t>(i) * n;
      running_peak_c(x.data + r, v + r, 1, n);
    }
  }
  Py_END_ALLOW_THREADS
  return out;
}

PyObject* bounds(FASTCALL_ARGS) {
  static const char fn[] = "active_bounds_c";
  PARSE(fn, "x", "lo", "hi");
  Array x;
  double lo, hi;
  if (!py::vector(a, 0, "x", &x) || !py::scalar(a, 1, "lo", &lo) || !py::scalar(a, 2, "hi", &hi))
    return nullptr;
  // Both start at 0 (none): the kernel leaves `first` untouched when nothing qualifies.
  double first = 0.0, last = 0.0;
  // With x empty the kernel is skipped and the result is (-1, -1).
  if (x.size != 0) {
    Py_BEGIN_ALLOW_THREADS
    active_bounds_c(x.data, &lo, &hi, &first, &last, static_cast<std::uint32_t>(x.size));
    Py_END_ALLOW_THREADS
  }
  // The kernel's 1-based doubles become 0-based integers: 3 and 7 give (2, 6), and 0 gives -1. The
  // "n" codes read Py_ssize_t, hence the casts.
  return Py_BuildValue("(nn)", static_cast<Py_ssize_t>(first) - 1,
                       static_cast<Py_ssize_t>(last) - 1);
}

PyObject* ranks(FASTCALL_ARGS) {
  static const char fn[] = "rank_positions";
  PARSE(fn, "sample", "queries");
  Array s, q;
  if (!py::vector(a, 0, "sample", &s) || !py::vector(a, 1, "queries", &q)) return nullptr;
  PyObject* out = py::zeros_1d(q.size, NPY_DOUBLE);
  // Queries without elements return an empty array; an empty sample still goes to the kernel, with
  // a length of 0.
  if (out == nullptr || q.size == 0) return out;
  double* r = py::doubles(out);
  Py_BEGIN_ALLOW_THREADS
  rank_positions(s.data, q.data, r, static_cast<double>(s.size), static_cast<double>(q.size));
  Py_END_ALLOW_THREADS
  return out;
}

PyObject* tidy(FASTCALL_ARGS) {
  static const char fn[] = "density_tidy_c";
  PARSE(fn, "density", "step");
  Array d;
  double step;
  if (!py::vector(a, 0, "density", &d) || !py::scalar(a, 1, "step", &step)) return nullptr;
  PyObject* out = py::zeros_1d(d.size, NPY_DOUBLE);
  if (out == nullptr || d.size == 0) return out;
  // The kernel works in place, and d.data may be the caller's own buffer, so the values are copied
  // into the output first and tidied there.
  double* y = py::doubles(out);
  const std::uint32_t len = static_cast<std::uint32_t>(d.size);
  Py_BEGIN_ALLOW_THREADS
  std::memcpy(y, d.data, static_cast<std::size_t>(len) * sizeof(double));
  density_tidy_c(y, &step, len);
  Py_END_ALLOW_THREADS
  return out;
}

// The functions take four parameters, not the two of PyCFunction; the flags tell Python the true
// signature, and it calls them by that. The cast goes through void (*)(), which keeps compilers
// from warning about the mismatch. The last field, the docstring, is null until PyInit__core()
// fills it in.
#define ENTRY(name, f)                                                                 \
  {                                                                                    \
    name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f)),              \
        METH_FASTCALL | METH_KEYWORDS, nullptr                                         \
  }

// Docstrings come from cirjump._docs at import; the table is filled in before the module
// object (and its functions) exist.
PyMethodDef methods[] = {
    ENTRY("cirjump_cf_c", cf),
    ENTRY("cirjump_logcf_c", logcf),
    ENTRY("cirjump_quarterly_c", quarterly),
    ENTRY("cirjump_timed_c", timed),
    ENTRY("gridded_cf_c", gridded),
    ENTRY("factor_default_pmf_c2", factor),
    ENTRY("sector_default_pmf_c", sector),
    ENTRY("mixed_default_pmf3", mixed),
    ENTRY("grid_bin_index_c2", bin_index),
    ENTRY("grid_poly3_c2", poly3),
    ENTRY("ordered_find_c", find),
    ENTRY("ordered_merge_c", merge),
    ENTRY("preceding_index_c", preceding),
    ENTRY("running_peak_c", peak),
    ENTRY("active_bounds_c", bounds),
    ENTRY("rank_positions", ranks),
    ENTRY("density_tidy_c", tidy),
    {nullptr, nullptr, 0, nullptr}};

// A size of -1 says that the module keeps its state in globals, here the two exception classes and
// the docstring pointers, and does not support sub-interpreters.
PyModuleDef module = {PyModuleDef_HEAD_INIT, "cirjump._core",
                      "The kernels of cirjump (use the cirjump package).", -1, methods,
                      nullptr, nullptr, nullptr, nullptr};

}  // namespace

extern PyMethodDef numpy_layer_methods[];  // python/src/numpy_layer.cpp

// The order matters: NumPy's function table comes first, as the array calls go through it; then
// the docstrings, the module made from the filled table, and last the exception classes that
// fail() raises.
extern "C" __attribute__((visibility("default"))) PyObject* PyInit__core() {
  // A macro that returns null from this function when NumPy cannot be imported.
  import_array();
  PyObject* docs_module = PyImport_ImportModule("cirjump._docs");
  if (docs_module == nullptr) return nullptr;
  // Held for the life of the process: the method table points into its strings.
  PyObject* docs = PyObject_GetAttrString(docs_module, "DOCS");
  Py_DECREF(docs_module);
  if (docs == nullptr) return nullptr;
  for (PyMethodDef* m = methods; m->ml_name != nullptr; ++m) {
    // A borrowed reference, or null for a name that DOCS lacks; that function then stays without a
    // docstring.
    PyObject* d = PyDict_GetItemString(docs, m->ml_name);
    if (d != nullptr) m->ml_doc = PyUnicode_AsUTF8(d);
  }
  PyObject* mod = PyModule_Create(&module);
  if (mod == nullptr) return nullptr;
  if (PyModule_AddFunctions(mod, numpy_layer_methods) < 0) { Py_DECREF(mod); return nullptr; }
  // Failure is not tested right here: a null class makes bases and the subclass null too, and one
  // test below catches them.
  py::value_error = PyErr_NewExceptionWithDoc(
      "cirjump.Error",
      "Arguments a cirjump function cannot take. Subclass of ValueError; `reason` holds the\n"
      "reason as in the MATLAB identifier <function>:<reason>, `function` the function.\n"
      "Wrong types raise its subclass cirjump.ArgumentTypeError, also a TypeError.",
      PyExc_ValueError, nullptr);
  // Also a cirjump.Error, so that one except clause catches every refusal of the package.
  PyObject* bases = py::value_error == nullptr
                        ? nullptr
                        : PyTuple_Pack(2, py::value_error, PyExc_TypeError);
  py::type_error =
      bases == nullptr
          ? nullptr
          : PyErr_NewExceptionWithDoc(
                "cirjump.ArgumentTypeError",
                "An argument of a type a cirjump function cannot take (complex, non-numeric)\n"
                "or a call with missing or unknown arguments. Subclass of cirjump.Error and\n"
                "TypeError; `reason` and `function` as for cirjump.Error.",
                bases, nullptr);
  Py_XDECREF(bases);
  // PyModule_AddObjectRef() takes a reference of its own, so the globals keep theirs for fail()
  // whatever happens to the module's attributes.
  if (py::value_error == nullptr || py::type_error == nullptr ||
      PyModule_AddObjectRef(mod, "Error", py::value_error) < 0 ||
      PyModule_AddObjectRef(mod, "ArgumentTypeError", py::type_error) < 0) {
    Py_DECREF(mod);
    return nullptr;
  }
  return mod;
}
