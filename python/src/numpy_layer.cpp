// The compiled side of the NumPy-native layer (cirjump.portfolio, cirjump.transform):
// batches of portfolios and broadcast transforms. The Python modules broadcast the
// arguments and lay them out as rows; these take the rows, check them, create the
// outputs and call the kernel-level drivers, with the GIL released.
#include "binding.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "distributions/portfolio_batch.h"
#include "transforms/broadcast_transforms.h"

namespace {

using py::Args;
using py::Ref;

// Signature of a METH_FASTCALL | METH_KEYWORDS function: args holds nargs positional values
// followed by the keyword values, whose names are in kwnames. The module object comes first and
// stays unnamed because these functions do not use it.
#define FASTCALL_ARGS PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames

// Scratch released on every path out of a function.
template <class T>
struct Scratch {
  T* p;
  // One element more than asked for, so that a request for zero elements still asks for memory.
  // The contents are uninitialised, and a failure leaves p null without setting a Python error, so
  // the caller must test p and raise.
  explicit Scratch(std::uint64_t n) : p(static_cast<T*>(PyMem_RawMalloc((n + 1) * sizeof(T)))) {}
  // The raw allocator does not need the GIL, and freeing null does nothing, so a failed allocation
  // needs no special case here.
  ~Scratch() { PyMem_RawFree(p); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

// A batch argument as the Python layer lays it out: an aligned native array of `dtype`
// with `ndim` dimensions (1: one value per row; 2: rows of contiguous elements), any
// row stride that is a whole number of elements (0 for one row shared by all).
struct Rows {
  // Points into the NumPy array and holds no reference to it: the caller's argument must stay
  // alive for as long as this is used.
  const char* data = nullptr;
  // Counted in elements of the array's own type, so one step of a complex array is two doubles. It
  // may be negative, as for a reversed array.
  std::ptrdiff_t stride = 0;  // elements between rows
  std::uint64_t rows = 0, cols = 1;
};

// Checks the array in slot `slot` and describes it in *out without copying any data. On failure
// the Python error is set, the result is false, and *out may be untouched or partly filled.
bool rows(const Args& a, int slot, const char* name, int ndim, int dtype, Rows* out) {
  PyObject* obj = a.v[slot];
  if (!PyArray_Check(obj))
    return py::fail(py::type_error, a.function, "notDouble", "%s must be an array.", name);
  auto* arr = reinterpret_cast<PyArrayObject*>(obj);
  // Element size in bytes: 16 for complex doubles, otherwise 8. The other types used in this file
  // are NPY_DOUBLE and NPY_INTP, so this relies on a 64-bit npy_intp.
  const npy_intp item = dtype == NPY_CDOUBLE ? 16 : 8;
  // The type number alone is not enough: a byte-swapped array has the same number as a native one,
  // and a view can be misaligned. Either would make the plain pointer reads further on wrong.
  if (PyArray_TYPE(arr) != dtype || !PyArray_ISALIGNED(arr) || !PyArray_ISNOTSWAPPED(arr))
    return py::fail(py::type_error, a.function, "notDouble",
                    "%s must be an aligned native array of the layer's type.", name);
  // Must come before the shape is read, since a 0-dimensional array has no shape[0].
  if (PyArray_NDIM(arr) != ndim)
    return py::fail(py::value_error, a.function, "badShape", "%s must have %d dimensions.",
                    name, ndim);
  const npy_intp* shape = PyArray_SHAPE(arr);
  const npy_intp* strides = PyArray_STRIDES(arr);
  out->rows = static_cast<std::uint64_t>(shape[0]);
  out->cols = ndim == 2 ? static_cast<std::uint64_t>(shape[1]) : 1;
  // Strides are in bytes. A float64 array of shape (3, 4) with strides (64, 8) passes and gets a
  // stride of 8 elements; a Fortran-ordered one with strides (8, 24) is refused because its rows
  // are not contiguous. With a single column the column stride is never used, so it is not tested.
  if (shape[0] > 0 && (strides[0] % item != 0 || (ndim == 2 && shape[1] > 1 && strides[1] != item)))
    return py::fail(py::value_error, a.function, "badShape",
                    "%s must have contiguous rows.", name);
  // A single row gets stride 0 whatever NumPy reports, so stepping to row b stays on it. That is
  // how one row serves a whole batch. An array broadcast to many rows with a zero byte stride also
  // ends up with 0.
  out->stride = shape[0] > 1 ? strides[0] / item : 0;
  out->data = static_cast<const char*>(PyArray_DATA(arr));
  return true;
}

// Only reinterprets the pointer. The rows must have been checked as NPY_DOUBLE beforehand.
BatchRows doubles(const Rows& r) {
  return {reinterpret_cast<const double*>(r.data), r.stride};
}

// Rows of one batch: as many as the batch, or one shared by all.
bool same_batch(const Args& a, const Rows& r, std::uint64_t batch, const char* name) {
  // Either an exact match or a single row to be repeated. Other lengths are refused even if they
  // divide the batch: 2 rows do not serve a batch of 4.
  if (r.rows == batch || (r.rows == 1 && r.stride == 0)) return true;
  return py::fail(py::value_error, a.function, "badShape",
                  "%s must have one row per portfolio (%llu) or one for all; it has %llu.", name,
                  static_cast<unsigned long long>(batch), static_cast<unsigned long long>(r.rows));
}

bool columns(const Args& a, const Rows& r, std::uint64_t n, const char* name) {
  if (r.cols == n) return true;
  return py::fail(py::value_error, a.function, "badShape",
                  "%s must have %llu columns; it has %llu.", name,
                  static_cast<unsigned long long>(n), static_cast<unsigned long long>(r.cols));
}

PyObject* no_memory() { return PyErr_NoMemory(); }

// ---- Batches of portfolios ----------------------------------------------------------

// a and w: the batch and its names.
bool portfolio_rows(const Args& a, Rows& la, Rows& w, std::uint64_t* batch, std::uint32_t* n) {
  // The width of w defines the number of names. It is range-checked while still 64-bit, before the
  // cast to 32 bits below could cut it.
  if (!rows(a, 0, "a", 2, NPY_DOUBLE, &la) || !rows(a, 1, "w", 2, NPY_DOUBLE, &w) ||
      !py::fits_int32(a, w.cols, "the number of names"))
    return false;
  *batch = la.rows > w.rows ? la.rows : w.rows;
  *n = static_cast<std::uint32_t>(w.cols);
  // The batch is the larger row count, so one of the two always matches and the other must match
  // or have one row: 1 and 5 rows give a batch of 5, 2 and 5 are refused. An empty array goes only
  // with another empty one, since 0 and 1 rows give a batch of 1.
  return same_batch(a, la, *batch, "a") && same_batch(a, w, *batch, "w") &&
         columns(a, la, w.cols, "a");
}

// Python calls this as _factor_pmf_batch, but fn carries the public function's name. It follows
// the pattern of the batch functions here: parse, check the rows, create the output, get scratch
// for the chosen workers, then run the driver with the GIL released.
PyObject* factor_batch(FASTCALL_ARGS) {
  static const char fn[] = "conditional_default_pmf";
  static const char* const names[] = {"a", "w", "x"};
  Args a;
  unsigned workers = 1;
  if (!py::parse(a, fn, names, 3, args, nargs, kwnames, true) || !py::workers(a, &workers))
    return nullptr;
  Rows la, w, x;
  std::uint64_t batch;
  std::uint32_t n;
  if (!portfolio_rows(a, la, w, &batch, &n) || !rows(a, 2, "x", 1, NPY_DOUBLE, &x) ||
      !same_batch(a, x, batch, "x"))
    return nullptr;
  // One row per portfolio and one column more than there are names, for 0 to n defaults: 3 names
  // give 4 columns. n is widened before the addition so that it is done in 64 bits.
  Ref out(py::zeros_2d(batch, static_cast<std::uint64_t>(n) + 1, NPY_DOUBLE, false));
  if (out.get() == nullptr) return nullptr;
  if (batch == 0) return out.release();
  // Settled before the scratch is allocated, because the scratch size depends on it. The driver
  // must get the same k that the buffer was sized for.
  const unsigned k = portfolio_batch_workers(workers, batch, n);
  Scratch<double> s(factor_batch_scratch(n, k));
  if (s.p == nullptr) return no_memory();
  double* d = py::doubles(out.get());
  // No Python object may be touched from here until finish(), which is why the data pointer was
  // taken from the output above.
  py::Released unlocked;
  factor_default_pmf_batch(d, doubles(la), doubles(w), doubles(x), n, batch, s.p, k);
  // A null result tells Python that an exception is set, so finish() must have left one when it
  // returns false. The array is handed over only on success.
  return unlocked.finish() ? out.release() : nullptr;
}

PyObject* mixed_batch(FASTCALL_ARGS) {
  static const char fn[] = "unconditional_default_pmf";
  static const char* const names[] = {"a", "w", "breaks", "dens", "npts"};
  Args a;
  unsigned workers = 1;
  Accuracy accuracy = Accuracy::defined;
  if (!py::parse(a, fn, names, 5, args, nargs, kwnames, true, true) ||
      !py::workers(a, &workers) || !py::accuracy(a, &accuracy))
    return nullptr;
  Rows la, w, breaks, dens;
  std::uint64_t batch;
  std::uint32_t n;
  std::int32_t npts;
  if (!portfolio_rows(a, la, w, &batch, &n) || !rows(a, 2, "breaks", 2, NPY_DOUBLE, &breaks) ||
      !rows(a, 3, "dens", 2, NPY_DOUBLE, &dens) || !py::count(a, 4, "npts", &npts) ||
      !same_batch(a, breaks, batch, "breaks") || !same_batch(a, dens, batch, "dens") ||
      !py::fits_int32(a, breaks.cols, "the number of breaks"))
    return nullptr;
  // Must precede the casts to unsigned types below, where -1 would become a huge count.
  if (npts < 0)
    return py::fail(py::value_error, fn, "badShape", "npts must not be negative."), nullptr;
  const std::uint32_t nbreaks = static_cast<std::uint32_t>(breaks.cols);
  // Each interval between neighbouring breaks has npts points: 3 breaks with npts 16 give 2 * 16 =
  // 32 cells. The test on nbreaks keeps nbreaks - 1 from wrapping when there are no breaks, and
  // the product is formed in 64 bits.
  const std::uint64_t cells =
      nbreaks > 1 ? static_cast<std::uint64_t>(npts) * (nbreaks - 1) : 0;
  // dens holds one value per cell, so with fewer than two breaks it must have zero columns.
  if (!columns(a, dens, cells, "dens")) return nullptr;
  Ref out(py::zeros_2d(batch, static_cast<std::uint64_t>(n) + 1, NPY_DOUBLE, false));
  if (out.get() == nullptr) return nullptr;
  if (batch == 0) return out.release();
  // The work is counted as portfolios times cells, with at least one cell each so that an empty
  // grid does not bring the count to zero.
  const unsigned k = portfolio_batch_workers(workers, batch * (cells > 0 ? cells : 1), n);
  Scratch<double> s(mixed_batch_scratch(n, k));
  if (s.p == nullptr) return no_memory();
  double* d = py::doubles(out.get());
  py::Released unlocked;
  // The worker count is limited to the number of portfolios only in this call; the scratch was
  // sized with the unlimited k.
  mixed_default_pmf_batch(d, doubles(la), doubles(w), doubles(breaks), doubles(dens), n,
                          nbreaks, static_cast<std::uint32_t>(npts), batch, s.p, accuracy,
                          k < batch ? k : static_cast<unsigned>(batch));
  return unlocked.finish() ? out.release() : nullptr;
}

PyObject* sector_batch(FASTCALL_ARGS) {
  static const char fn[] = "sector_default_pmf";
  static const char* const names[] = {"a", "w", "x", "sector", "c", "ya", "yb"};
  Args a;
  unsigned workers = 1;
  if (!py::parse(a, fn, names, 7, args, nargs, kwnames, true) || !py::workers(a, &workers))
    return nullptr;
  Rows la, w, x, sec, c, ya, yb;
  std::uint64_t batch;
  std::uint32_t n;
  if (!portfolio_rows(a, la, w, &batch, &n) || !rows(a, 2, "x", 1, NPY_DOUBLE, &x) ||
      !rows(a, 3, "sector", 2, NPY_INTP, &sec) || !rows(a, 4, "c", 2, NPY_DOUBLE, &c) ||
      !rows(a, 5, "ya", 2, NPY_DOUBLE, &ya) || !rows(a, 6, "yb", 2, NPY_DOUBLE, &yb) ||
      !same_batch(a, x, batch, "x") || !same_batch(a, sec, batch, "sector") ||
      !same_batch(a, c, batch, "c") || !same_batch(a, ya, batch, "ya") ||
      !same_batch(a, yb, batch, "yb") || !columns(a, sec, n, "sector") ||
      !columns(a, c, n, "c") || !columns(a, yb, ya.cols, "yb") ||
      !py::fits_int32(a, ya.cols, "the number of sectors"))
    return nullptr;
  // ya sets the number of sectors, and yb was required to have the same number of columns.
  const std::uint32_t nsec = static_cast<std::uint32_t>(ya.cols);
  // The labels select entries of ya and yb: each is read once, checked, and the kernel
  // indexes with the checked copy.
  const std::uint64_t label_rows = nsec > 0 ? (sec.stride == 0 ? 1 : batch) : 0;
  Scratch<std::uint32_t> index(label_rows * n);
  if (index.p == nullptr) return no_memory();
  for (std::uint64_t b = 0; b < label_rows; ++b) {
    // The stride counts npy_intp elements and may be negative, so the row offset is computed in
    // signed arithmetic on the typed pointer.
    const auto* s = reinterpret_cast<const npy_intp*>(sec.data) + static_cast<std::ptrdiff_t>(b) * sec.stride;
    std::uint32_t* o = index.p + b * n;
    for (std::uint32_t i = 0; i < n; ++i) {
      const npy_intp v = s[i];
      // This loop runs only when there is at least one sector, so nsec - 1 in the message cannot
      // wrap.
      if (v < 0 || static_cast<std::uint64_t>(v) >= nsec)
        return py::fail(py::value_error, fn, "badSector",
                        "sector must hold labels from 0 to %u (one per entry of ya); "
                        "portfolio %llu, name %u has %lld.", nsec - 1,
                        static_cast<unsigned long long>(b), i, static_cast<long long>(v)),
               nullptr;
      o[i] = static_cast<std::uint32_t>(v);
      // Equal neighbours are allowed and labels may be skipped: with three sectors 0, 0, 2 passes,
      // while 0, 2, 1 is refused because name 2 is below name 1.
      if (i > 0 && o[i] < o[i - 1])
        return py::fail(py::value_error, fn, "unsortedSector",
                        "sector must be in ascending order; portfolio %llu, name %u is below "
                        "name %u.", static_cast<unsigned long long>(b), i, i - 1),
               nullptr;
    }
  }
  Ref out(py::zeros_2d(batch, static_cast<std::uint64_t>(n) + 1, NPY_DOUBLE, false));
  if (out.get() == nullptr) return nullptr;
  if (batch == 0) return out.release();
  // A portfolio costs some n^2 updates here: a worker per portfolio at most.
  unsigned k = portfolio_batch_workers(workers, batch * (n > 0 ? n : 1), n);
  // Limited before the scratch is sized, so buffer and driver agree on the number of workers.
  if (k > batch) k = static_cast<unsigned>(batch);
  Scratch<double> s(sector_batch_scratch(n, k));
  if (s.p == nullptr) return no_memory();
  double* d = py::doubles(out.get());
  py::Released unlocked;
  // The checked labels are packed n to a row, so their stride is n when there are several rows and
  // 0 when one row serves the whole batch, whatever stride the caller's array had.
  sector_default_pmf_batch(d, doubles(la), doubles(w), doubles(x), n, nsec, index.p,
                           label_rows > 1 ? static_cast<std::ptrdiff_t>(n) : 0, doubles(c),
                           doubles(ya), doubles(yb), batch, s.p, k);
  return unlocked.finish() ? out.release() : nullptr;
}

// ---- Broadcast transforms ------------------------------------------------------------

// Parameters as 1-D float64 arrays of `count` elements (stride 0: one value for all).
bool parameter(const Args& a, int slot, const char* name, std::uint64_t count, StridedIn* out) {
  Rows r;
  // Reuses the batch rule for single values: count elements, or one element repeated through
  // stride 0.
  if (!rows(a, slot, name, 1, NPY_DOUBLE, &r) || !same_batch(a, r, count, name)) return false;
  *out = {reinterpret_cast<const double*>(r.data), r.stride};
  return true;
}

// Slots and names are both indexed from first, outputs from 0, so names must be the function's
// full argument list: with first = 1 the first output is filled from slot 1 under names[1]. Stops
// at the first failure, with its error set.
bool parameters(const Args& a, int first, const char* const* names, int k, std::uint64_t count,
                StridedIn* const* out) {
  for (int j = 0; j < k; ++j)
    if (!parameter(a, first + j, names[first + j], count, out[j])) return false;
  return true;
}

// Common body of the two complex transforms, which take the same arguments; fn names the one being
// called in errors, and log_form tells the driver which form to compute.
PyObject* complex_broadcast(const char* fn, bool log_form, PyObject* const* args,
                            Py_ssize_t nargs, PyObject* kwnames) {
  static const char* const names[] = {"u", "x0", "kappa", "theta", "sigma", "jump_rate",
                                      "jump_mean", "T"};
  Args a;
  unsigned workers = 1;
  Accuracy accuracy = Accuracy::defined;
  if (!py::parse(a, fn, names, 8, args, nargs, kwnames, true, true) ||
      !py::workers(a, &workers) || !py::accuracy(a, &accuracy))
    return nullptr;
  Rows u;
  if (!rows(a, 0, "u", 1, NPY_CDOUBLE, &u)) return nullptr;
  // u alone sets the length of the result. Every other parameter must match it or be a single
  // value, so a one-element u is not stretched to longer parameters.
  const std::uint64_t count = u.rows;
  BroadcastParams p{};
  // The order must follow names from slot 1 on, since parameters() pairs them by position; a swap
  // would compile and silently exchange two parameters.
  StridedIn* slots[] = {&p.x0, &p.kappa, &p.theta, &p.sigma, &p.l, &p.mu, &p.T};
  if (!parameters(a, 1, names, 7, count, slots)) return nullptr;
  p.u = p.T;  // not read by the complex transforms
  Ref out(py::zeros_1d(count, NPY_CDOUBLE));
  // One return serves both cases: a failed allocation hands back null with its error set, and an
  // empty u gives the empty array.
  if (out.get() == nullptr || count == 0) return out.release();
  const auto* ud = reinterpret_cast<const double*>(u.data);
  // Complex values are stored as pairs of doubles, so a step in doubles is twice the step in
  // elements. With stride 3, element 2 has its real part at double 12 and its imaginary part at
  // double 13.
  const std::ptrdiff_t us = 2 * u.stride;
  double* o = py::doubles(out.get());
  py::Released unlocked;
  // Real and imaginary parts go in as separate strided views of the same memory, the second
  // starting one double later. The output is contiguous, hence its step of 2.
  cirjump_cf_broadcast({o, 2}, {o + 1, 2}, {ud, us}, {ud + 1, us}, p, count, log_form,
                       accuracy, workers);
  return unlocked.finish() ? out.release() : nullptr;
}

PyObject* cf_broadcast(FASTCALL_ARGS) {
  return complex_broadcast("jump_cir_cf", false, args, nargs, kwnames);
}

PyObject* logcf_broadcast(FASTCALL_ARGS) {
  return complex_broadcast("jump_cir_logcf", true, args, nargs, kwnames);
}

PyObject* timed_broadcast(FASTCALL_ARGS) {
  static const char fn[] = "jump_cir_mgf";
  static const char* const names[] = {"x0", "kappa", "theta", "sigma", "jump_rate",
                                      "jump_mean", "u", "t"};
  Args a;
  unsigned workers = 1;
  Accuracy accuracy = Accuracy::defined;
  if (!py::parse(a, fn, names, 8, args, nargs, kwnames, true, true) ||
      !py::workers(a, &workers) || !py::accuracy(a, &accuracy))
    return nullptr;
  Rows t;
  if (!rows(a, 7, "t", 1, NPY_DOUBLE, &t)) return nullptr;
  // t sets the length, although it is the last argument. It is read here for its size and again by
  // parameters() below, which stores it as p.T.
  const std::uint64_t count = t.rows;
  BroadcastParams p{};
  StridedIn* slots[] = {&p.x0, &p.kappa, &p.theta, &p.sigma, &p.l, &p.mu, &p.u, &p.T};
  if (!parameters(a, 0, names, 8, count, slots)) return nullptr;
  Ref out(py::zeros_1d(count, NPY_DOUBLE));
  if (out.get() == nullptr || count == 0) return out.release();
  double* o = py::doubles(out.get());
  py::Released unlocked;
  cirjump_timed_broadcast(o, p, count, accuracy, workers);
  return unlocked.finish() ? out.release() : nullptr;
}

PyObject* quarterly_broadcast(FASTCALL_ARGS) {
  static const char fn[] = "jump_cir_mgf_quarterly";
  static const char* const names[] = {"x0", "kappa", "theta", "sigma", "jump_rate",
                                      "jump_mean", "T", "u", "names"};
  Args a;
  unsigned workers = 1;
  Accuracy accuracy = Accuracy::defined;
  if (!py::parse(a, fn, names, 9, args, nargs, kwnames, true, true) ||
      !py::workers(a, &workers) || !py::accuracy(a, &accuracy))
    return nullptr;
  Rows tr;
  std::int32_t m;
  // The argument called names is a count: how many consecutive entries make up one portfolio.
  if (!rows(a, 6, "T", 1, NPY_DOUBLE, &tr) || !py::count(a, 8, "names", &m)) return nullptr;
  const std::uint64_t count = tr.rows;
  // Zero is handled apart to avoid a division by zero and is accepted only with no entries at all.
  // Otherwise the portfolios must be complete: 6 entries with m = 3 are two portfolios, with m = 4
  // they are refused.
  if (m < 0 || (m == 0 ? count != 0 : count % static_cast<std::uint64_t>(m) != 0))
    return py::fail(py::value_error, fn, "badShape",
                    "the %llu names must be portfolios of %d.",
                    static_cast<unsigned long long>(count), m),
           nullptr;
  BroadcastParams p{};
  // T, in slot 6, is left out because p.T is set later from the copy; u, in slot 7, is therefore
  // fetched on its own.
  StridedIn* slots[] = {&p.x0, &p.kappa, &p.theta, &p.sigma, &p.l, &p.mu};
  if (!parameters(a, 0, names, 6, count, slots) || !parameter(a, 7, "u", count, &p.u))
    return nullptr;
  // The maturities fix the number of columns: read once into memory of this call, and
  // the grid of each portfolio of m names counted as a call for that portfolio counts it.
  Scratch<double> T(count);
  if (T.p == nullptr) return no_memory();
  const auto* td = reinterpret_cast<const double*>(tr.data);
  // Applies the caller's stride, so the copy is contiguous whatever the layout of T.
  for (std::uint64_t k = 0; k < count; ++k) T.p[k] = td[static_cast<std::ptrdiff_t>(k) * tr.stride];
  std::int32_t ncols = 0;
  const std::uint64_t portfolios = m > 0 ? count / static_cast<std::uint64_t>(m) : 0;
  for (std::uint64_t b = 0; b < portfolios; ++b) {
    std::int32_t c = 0;
    // The limit in the message is the largest 32-bit signed count in quarters: 536870911.75 * 4 =
    // 2147483647.
    if (!cirjump_quarter_count(T.p + b * static_cast<std::uint64_t>(m),
                               static_cast<std::uint32_t>(m), &c))
      return py::fail(py::value_error, fn, "badMaturity",
                      "the largest maturity in T must be finite and at most 536870911.75 "
                      "years, so that its quarters fit a 32-bit count."),
             nullptr;
    // All rows of the output share one width, that of the longest grid: portfolios with 8 and 20
    // quarters give 20 columns.
    if (c > ncols) ncols = c;
  }
  // Stride 1 because the copy is packed. The columns were counted from these same values, and the
  // scratch lives until the function returns.
  p.T = {T.p, 1};
  Ref out(py::zeros_2d(count, static_cast<std::uint64_t>(ncols), NPY_DOUBLE, false));
  if (out.get() == nullptr) return nullptr;
  // Without entries or without quarters there is nothing to compute, and the array is returned
  // with its zero dimension.
  if (count == 0 || ncols == 0) return out.release();
  double* o = py::doubles(out.get());
  py::Released unlocked;
  cirjump_quarterly_broadcast(o, p, count, ncols, accuracy, workers);
  return unlocked.finish() ? out.release() : nullptr;
}

// The cast through void (*)() makes the change from the four-argument function to PyCFunction
// explicit without a compiler warning about mismatched types. The flags must stay as they are,
// since they tell Python to call with the arguments of FASTCALL_ARGS.
#define ENTRY(name, f)                                                                 \
  {                                                                                    \
    name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f)),              \
        METH_FASTCALL | METH_KEYWORDS, nullptr                                         \
  }

}  // namespace

// Added to cirjump._core at import, under private names: the Python modules call them.
extern PyMethodDef numpy_layer_methods[];
// The entry with a null name ends the table. The table has static storage because Python's
// function objects keep pointers to their entries rather than copies.
PyMethodDef numpy_layer_methods[] = {
    ENTRY("_factor_pmf_batch", factor_batch),
    ENTRY("_mixed_pmf_batch", mixed_batch),
    ENTRY("_sector_pmf_batch", sector_batch),
    ENTRY("_cf_broadcast", cf_broadcast),
    ENTRY("_logcf_broadcast", logcf_broadcast),
    ENTRY("_timed_broadcast", timed_broadcast),
    ENTRY("_quarterly_broadcast", quarterly_broadcast),
    {nullptr, nullptr, 0, nullptr}};
