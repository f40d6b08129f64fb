// Parallel execution changes no bit: every kernel entry that shares out its work gives, for
// 2, 3, 8 and the hardware count of workers, exactly the bits of its one-worker run, over
// large random inputs with special values; so do the deliverables with
// CIRJUMP_NUM_THREADS set, against the same call with it unset; and many threads calling
// the entries at once each get those bits. On Linux the thread starts are counted (the
// test program interposes pthread_create): a call with the variable unset, 1 or invalid
// starts none. One program for every build: the Windows builds run it under Wine.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <pthread.h>
#endif

#include "distributions/banded_default_pmf.h"
#include "distributions/quadrature_default_pmf.h"
#include "parallel/parallel.h"
#include "testhost/harness.h"
#include "transforms/cirjump_cf.h"
#include "transforms/cirjump_cf_vector.h"
#include "transforms/cirjump_quarterly.h"
#include "transforms/cirjump_timed.h"
#include "transforms/gridded_cf.h"
#include "utilities/grid_poly3.h"

#if !defined(_WIN32)
namespace {
// Counts attempts to start a thread over the whole process and does not go down when a thread
// ends, so the deliverable checks compare its value before and after a call instead of reading it
// as a total. Atomic because several threads may start others at once.
std::atomic<int> thread_starts{0};
}
// Every thread the deliverables (and the kernels linked here) start comes through this.
// Exported by name (the link adds --export-dynamic-symbol), so it must not be hidden.
extern "C" __attribute__((visibility("default")))
int pthread_create(pthread_t* t, const pthread_attr_t* attr, void* (*fn)(void*), void* arg) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  // RTLD_NEXT asks for the next definition after this one in the search order. A plain lookup by
  // name could find this function again and recurse without end. The static keeps the result, so
  // the lookup happens on the first call only.
  static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  // Counted ahead of the real call, so a start that the system refuses is counted as well.
  thread_starts.fetch_add(1);
  return real(t, attr, fn, arg);
}
#endif

namespace {

// A plain int, which is enough because expect() runs on the main thread only. Code that runs on
// several workers must collect its errors in an atomic of its own, as concurrent_callers() does,
// and report them once the workers are done.
int failures = 0;

// Records a failure and carries on, so that one run lists every difference; main() turns the count
// into the exit status.
void expect(bool ok, const std::string& what) {
  if (ok) return;
  ++failures;
  std::printf("FAIL %s\n", what.c_str());
}

// Compares bytes, not values: 0.0 and -0.0 count as different, and a NaN matches a NaN with the
// same bits, where == would say the opposite in both cases. The sizes are compared first, so
// memcmp does not read past the shorter vector. T must be a type without padding, as double and
// std::int32_t are.
template <class T>
bool same(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// Wide-ranging doubles with special values mixed in: zeros of both signs, values at and
// inside the near-origin bands, tiny and huge values, infinities and NaN.
std::vector<double> wide(std::size_t n, double lo, double hi, std::uint64_t seed) {
  // The seed fixes the sequence, so the same arguments give the same vector again within a build
  // and a failure can be repeated.
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> u(lo, hi);
  const double inf = std::numeric_limits<double>::infinity();
  const double specials[] = {0.0, -0.0, 1e-10, -1e-10, 5e-11, 1e-300, inf, -inf,
                             std::numeric_limits<double>::quiet_NaN(), 1e300};
  std::vector<double> v(n);
  // About one element in sixteen is a special value. The 10 is the length of specials and must
  // change with it.
  for (auto& x : v) x = g() % 16 == 0 ? specials[g() % 10] : u(g);
  return v;
}

// The count 0 goes to the kernels as it is and stands for the hardware count, which is also asked
// for by number. One worker is not listed by itself because that run is the reference.
std::vector<unsigned> worker_counts() {
  return {2u, 3u, 8u, 0u, par::hardware_workers()};
}

std::string label(const char* what, unsigned w) {
  return std::string(what) + " with " + (w == 0 ? std::string("0 (hardware)") : std::to_string(w)) +
         " workers";
}

// ---- Kernel entries against their one-worker run ----------------------------------------

struct CfCase {
  // The sizes of ure and uim must agree, since cf_outputs() takes the element count from ure
  // alone. The seven values of p are passed by address, in index order, after the arrays.
  std::vector<double> ure, uim;
  double p[7];
};

using Vector = void (*)(Strided, Strided, StridedIn, StridedIn, const double*, const double*,
                       const double*, const double*, const double*, const double*, const double*,
                       std::uint32_t, Accuracy, unsigned);

// Outputs in separate arrays, or interleaved (stride 2) as a host with complex arrays
// passes them.
void cf_outputs(const CfCase& c, Vector k, unsigned w, std::vector<double>& re,
                std::vector<double>& im, bool interleaved = false) {
  const std::size_t m = c.ure.size();
  // Starting from 7.0 makes an element that a shared-out run skips stand out against the value the
  // one-worker run wrote there.
  re.assign(m, 7.0);
  im.assign(m, 7.0);
  if (!interleaved) {
    k({re.data(), 1}, {im.data(), 1}, {c.ure.data(), 1}, {c.uim.data(), 1}, &c.p[0], &c.p[1],
      &c.p[2], &c.p[3], &c.p[4], &c.p[5], &c.p[6], std::uint32_t(m), Accuracy::defined, w);
    return;
  }
  // Element i has its real part at 2i and its imaginary part at 2i + 1, so element 3 lies at 6 and
  // 7. The imaginary views therefore start one double in and also step by 2.
  std::vector<double> u(2 * m, 0.0), z(2 * m, 7.0);
  for (std::size_t i = 0; i < m; ++i) u[2 * i] = c.ure[i], u[2 * i + 1] = c.uim[i];
  k({z.data(), 2}, {z.data() + 1, 2}, {u.data(), 2}, {u.data() + 1, 2}, &c.p[0], &c.p[1], &c.p[2],
    &c.p[3], &c.p[4], &c.p[5], &c.p[6], std::uint32_t(m), Accuracy::defined, w);
  // Taken apart again, so the caller can compare the result with a reference made from separate
  // arrays.
  for (std::size_t i = 0; i < m; ++i) re[i] = z[2 * i], im[i] = z[2 * i + 1];
}

void complex_transforms() {
  // The last set has zeros in its fourth and seventh places, to take the kernels through those
  // values too.
  const double sets[][7] = {{0.02, 0.5, 0.03, 0.12, 0.2, 0.015, 5.0},
                            {0.001, 0.05, 0.2, 1e-3, 1.5, 0.3, 30.0},
                            {0.02, 0.5, 0.03, 0.0, 0.2, 0.015, 0.0}};
  for (const auto& s : sets) {
    // 60001 is not divisible by 2, 3 or 8, so those worker counts cannot all get ranges of equal
    // length.
    CfCase c{wide(60001, -50, 50, 1), wide(60001, -400, 400, 2), {}};
    std::memcpy(c.p, s, sizeof c.p);
    for (auto [name, k] : {std::pair{"cirjump_cf_vector", &cirjump_cf_vector},
                           std::pair{"cirjump_logcf_vector", &cirjump_logcf_vector}}) {
      std::vector<double> re1, im1, re, im;
      // One reference serves both layouts: the interleaved runs below must also give the bits of
      // this run with separate arrays.
      cf_outputs(c, k, 1, re1, im1);
      for (unsigned w : worker_counts()) {
        cf_outputs(c, k, w, re, im);
        expect(same(re, re1) && same(im, im1), label(name, w));
        cf_outputs(c, k, w, re, im, true);
        expect(same(re, re1) && same(im, im1), label(name, w) + ", interleaved");
      }
    }
  }
}

// Parallel arrays: index i in each of them belongs to the same name, and all have the same length.
struct Names {
  std::vector<double> x0, kappa, theta, sigma, l, mu, u, start;
};

Names names(std::size_t m, std::uint64_t seed) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> U(0.0, 1.0);
  // Drawn from a generator of its own with the next seed, so the special values do not disturb the
  // sequence of g.
  const std::vector<double> sp = wide(m, -1, 1, seed + 1);
  Names n;
  for (std::size_t i = 0; i < m; ++i) {
    n.x0.push_back(0.1 * U(g));
    n.kappa.push_back(2.0 * U(g));
    n.theta.push_back(0.1 * U(g));
    // Every eleventh sigma, from the first on, comes from the special mix and so may be negative,
    // zero, infinite or NaN; the others lie in [0, 0.5).
    n.sigma.push_back(i % 11 == 0 ? sp[i] : 0.5 * U(g));
    n.l.push_back(U(g));
    n.mu.push_back(0.1 * U(g));
    // Every seventh u is shrunk by 1e-9, which puts ordinary draws from [-1, 1) within 1e-9 of
    // zero, while infinities and NaN stay what they are. The other values lie in [-5, 1).
    n.u.push_back(i % 7 == 0 ? sp[i] * 1e-9 : -5.0 + 6.0 * U(g));
    n.start.push_back(0.25 * U(g));
  }
  return n;
}

void per_name_transforms() {
  // Many names with a few times, and a few names with many times (split by times too).
  const std::pair<std::int32_t, std::int32_t> shapes[] = {{3001, 41}, {3, 3001}, {1, 700}};
  for (auto [m, cols] : shapes) {
    const Names n = names(std::size_t(m), 10 + std::uint64_t(m));
    const std::vector<double> times = wide(std::size_t(m) * std::size_t(cols), -2, 30, 20);
    // The reference arrays start as zeros and the arrays under test are refilled with 7.0 before
    // each run. An element that neither run writes therefore shows up as a difference too.
    std::vector<double> q1(std::size_t(m) * cols), t1(q1.size()), q(q1.size()), t(q1.size());
    cirjump_quarterly_parallel(n.x0.data(), n.start.data(), n.kappa.data(), n.theta.data(),
                               n.sigma.data(), n.l.data(), n.mu.data(), q1.data(), m, cols,
                               n.u.data(), Accuracy::defined, 1);
    cirjump_timed_parallel(n.x0.data(), times.data(), n.kappa.data(), n.theta.data(),
                           n.sigma.data(), n.l.data(), n.mu.data(), t1.data(), n.u.data(), m, cols,
                           Accuracy::defined, 1);
    for (unsigned w : worker_counts()) {
      std::fill(q.begin(), q.end(), 7.0);
      std::fill(t.begin(), t.end(), 7.0);
      cirjump_quarterly_parallel(n.x0.data(), n.start.data(), n.kappa.data(), n.theta.data(),
                                 n.sigma.data(), n.l.data(), n.mu.data(), q.data(), m, cols,
                                 n.u.data(), Accuracy::defined, w);
      cirjump_timed_parallel(n.x0.data(), times.data(), n.kappa.data(), n.theta.data(),
                             n.sigma.data(), n.l.data(), n.mu.data(), t.data(), n.u.data(), m,
                             cols, Accuracy::defined, w);
      const std::string shape = " " + std::to_string(m) + "x" + std::to_string(cols);
      expect(same(q, q1), label(("cirjump_quarterly_parallel" + shape).c_str(), w));
      expect(same(t, t1), label(("cirjump_timed_parallel" + shape).c_str(), w));
    }
  }
}

// Breaks sorted, sorted with repeats and near-ties, unsorted, with a NaN; steps positive,
// negative and NaN: the ranges' starting guesses are exact only for the first kind.
std::vector<std::vector<double>> break_sets(std::size_t n) {
  // The four sets come from one sorted base and are returned in a fixed order: sorted, ties,
  // unsorted, NaN. Callers pick them by index, so a new kind belongs at the end, and grid_curves()
  // must then change its modulus of 4.
  std::mt19937_64 g(30 + n);
  std::uniform_real_distribution<double> U(0.0, 1.0);
  std::vector<double> sorted(n);
  for (auto& b : sorted) b = U(g);
  std::sort(sorted.begin(), sorted.end());
  sorted.front() = 0.0;
  std::vector<double> ties = sorted;
  // Near-ties and exact repeats alternate: i = 1 puts break 2 at 1e-11 above break 1, i = 4 makes
  // break 5 equal to break 4, i = 7 gives a near-tie again.
  for (std::size_t i = 1; i + 1 < n; i += 3) ties[i + 1] = ties[i] + (i % 2 ? 1e-11 : 0.0);
  std::vector<double> unsorted = sorted;
  // The disorder is local: breaks 2 and 7 trade places, then 52 and 57, and so on, with sorted
  // stretches in between.
  for (std::size_t i = 0; i + 7 < n; i += 50) std::swap(unsorted[i + 2], unsorted[i + 7]);
  std::vector<double> nan = sorted;
  nan[n / 2] = std::numeric_limits<double>::quiet_NaN();
  return {sorted, ties, unsorted, nan};
}

void grid_curves() {
  // 200003 is not divisible by 2, 3 or 8, so ranges of equal length are again impossible for those
  // counts. The 1201 breaks bound 1200 pieces with four coefficients each.
  const std::int32_t count = 200003;
  const std::size_t n = 1201;
  const std::vector<double> coefs = wide(4 * (n - 1), -3, 3, 40), coefs_im = wide(4 * (n - 1), -3, 3, 41);
  int set = 0;
  const auto sets = break_sets(n);
  for (const auto& b : sets) {
    ++set;
    // The breaks lie between 0 and 1. Over count steps, the first h covers that whole span, the
    // second ends near 0.9 and the third runs down to about -0.2, below the first break.
    for (double h : {1.0 / count, 0.9 / count, -1e-6, std::numeric_limits<double>::quiet_NaN()}) {
      std::vector<std::int32_t> idx1(count), idx(count);
      std::vector<double> v1(count), v(count);
      grid_poly3_curve(&h, v1.data(), b.data(), coefs.data(), idx1.data(), count, std::int32_t(n), 1);
      // gridded_cf with interleaved parts, as a host with complex arrays asks for them; its
      // scratch (values and indices of both curves) is compared too.
      std::vector<double> z1(2 * std::size_t(count)), values1(gridded_cf_scratch(count));
      std::vector<std::int32_t> pieces1(values1.size());
      std::vector<double> z(z1.size()), values(values1.size());
      std::vector<std::int32_t> pieces(values1.size());
      // set was already raised, so this is the set after b, and the last one wraps round to the
      // first. The real and imaginary curves thus have different breaks in each round.
      const std::vector<double>& b_im = sets[set % 4];
      gridded_cf(z1.data(), z1.data() + 1, 2, &h, b.data(), coefs.data(), b_im.data(),
                 coefs_im.data(), count, std::uint32_t(n), values1.data(), pieces1.data(), 1);
      for (unsigned w : worker_counts()) {
        std::fill(v.begin(), v.end(), 7.0);
        grid_poly3_curve(&h, v.data(), b.data(), coefs.data(), idx.data(), count, std::int32_t(n), w);
        // std::to_string keeps six decimals, which is just enough to tell the steps apart in a
        // message: 1/200003 prints as 0.000005 and 0.9/200003 as 0.000004.
        const std::string what = "breaks " + std::to_string(set) + ", h " + std::to_string(h);
        expect(same(v, v1) && same(idx, idx1), label(("grid_poly3_curve, " + what).c_str(), w));
        std::fill(z.begin(), z.end(), 7.0);
        std::fill(values.begin(), values.end(), 7.0);
        // Scratch is refilled like the output, while the reference scratch began as zeros, so the
        // check below passes only if the kernel writes each scratch element the same way for any
        // worker count.
        std::fill(pieces.begin(), pieces.end(), 7);
        gridded_cf(z.data(), z.data() + 1, 2, &h, b.data(), coefs.data(), b_im.data(),
                   coefs_im.data(), count, std::uint32_t(n), values.data(), pieces.data(), w);
        expect(same(z, z1) && same(values, values1) && same(pieces, pieces1),
               label(("gridded_cf, " + what).c_str(), w));
      }
    }
  }
}

std::vector<double> mixed(const std::vector<double>& a, const std::vector<double>& w,
                          const std::vector<double>& breaks, const std::vector<double>& dens,
                          std::uint32_t npts, unsigned requested,
                          Accuracy accuracy = Accuracy::defined) {
  // The sizes are read from w and breaks alone: a must be as long as w, and dens must hold npts
  // values for each of the nb - 1 intervals.
  const std::uint32_t n = std::uint32_t(w.size()), nb = std::uint32_t(breaks.size());
  // The request is first turned into the worker count the kernel will use. Both the scratch size
  // and the call take that count, wk; sizing for one count and running with another could overrun
  // the scratch.
  const unsigned wk = quadrature_default_pmf_workers(requested, n, nb, npts);
  std::vector<double> scratch(quadrature_default_pmf_scratch(n, nb, npts, wk), 7.0);
  // One entry for each possible number of defaults, from 0 to n, hence n + 1.
  std::vector<double> dist(n + 1, 0.0);
  quadrature_default_pmf_parallel(dist.data(), a.data(), w.data(), breaks.data(), dens.data(), n,
                                  nb, npts, scratch.data(), accuracy, wk);
  return dist;
}

void quadrature() {
  std::mt19937_64 g(50);
  std::uniform_real_distribution<double> U(0.0, 1.0);
  for (std::uint32_t n : {1000u, 257u}) {
    std::vector<double> a(n), w(n);
    for (std::uint32_t i = 0; i < n; ++i) {
      a[i] = 0.2 * U(g);
      w[i] = 1.0 - 0.05 * U(g);
    }
    // The smaller portfolio carries the invalid input, here a NaN and a weight above 1 and below a
    // negative density, so that bad values must also come out the same for each worker count. The
    // larger one stays regular.
    if (n == 257) a[100] = std::numeric_limits<double>::quiet_NaN(), w[7] = 1.5;
    std::vector<double> breaks(51);
    for (int j = 0; j <= 50; ++j) breaks[j] = -2.0 + 0.3 * j;
    for (std::uint32_t npts : {5u, 2u, 7u}) {
      std::vector<double> dens(npts * 50);
      for (auto& d : dens) d = U(g);
      if (n == 257) dens[17] = -0.5;
      for (Accuracy accuracy : {Accuracy::defined, Accuracy::full}) {
        // Each accuracy gets its own reference, since only runs with the same setting have to
        // agree bit for bit.
        const std::vector<double> d1 = mixed(a, w, breaks, dens, npts, 1, accuracy);
        for (unsigned k : worker_counts())
          expect(same(mixed(a, w, breaks, dens, npts, k, accuracy), d1),
                 label(("quadrature_default_pmf_parallel, " + std::to_string(n) + " names, " +
                        std::to_string(npts) + " points" +
                        (accuracy == Accuracy::full ? ", full accuracy" : ""))
                           .c_str(),
                       k));
      }
    }
  }
}

// Eight threads call the entries at once, each with three workers of its own.
void concurrent_callers() {
  CfCase c{wide(20000, -50, 50, 60), wide(20000, -400, 400, 61), {0.02, 0.5, 0.03, 0.12, 0.2, 0.015, 5.0}};
  std::vector<double> re1, im1;
  // The references are made before the callers start. From then on the inputs and references are
  // only read, and each unit of work writes to vectors of its own, so wrong is the only thing the
  // callers change together.
  cf_outputs(c, &cirjump_cf_vector, 1, re1, im1);
  std::vector<double> a(1000, 0.05), w(1000, 0.98), breaks(21), dens(100, 0.5);
  for (int j = 0; j <= 20; ++j) breaks[j] = 0.25 * j;
  const std::vector<double> d1 = mixed(a, w, breaks, dens, 5, 1);
  std::atomic<int> wrong{0};
  auto caller = [&](std::size_t b, std::size_t e, unsigned) {
    for (std::size_t k = b; k < e; ++k) {
      std::vector<double> re, im;
      cf_outputs(c, &cirjump_cf_vector, 3, re, im);
      if (!same(re, re1) || !same(im, im1)) wrong.fetch_add(1);
      if (!same(mixed(a, w, breaks, dens, 5, 3), d1)) wrong.fetch_add(1);
    }
  };
  // 32 units in chunks of one over eight workers. Each unit makes two comparisons, so at most 64
  // results can differ.
  par::for_ranges(8, 32, 1, caller);
  expect(wrong.load() == 0, "eight concurrent callers, three workers each: " +
                                std::to_string(wrong.load()) + " results differ");
}

// ---- Deliverables with CIRJUMP_NUM_THREADS ---------------------------------------------

void set_threads(const char* value) {
#if defined(_WIN32)
  // A null value removes the variable here, so Windows needs no separate branch for it.
  SetEnvironmentVariableA("CIRJUMP_NUM_THREADS", value);
#else
  // setenv() needs a real string, so null has to go to unsetenv(). An empty string is a different
  // case: the variable is then set, but to nothing.
  if (value == nullptr)
    unsetenv("CIRJUMP_NUM_THREADS");
  else
    setenv("CIRJUMP_NUM_THREADS", value, 1);
#endif
}

bool same_all(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!same(a[i], b[i])) return false;
  return true;
}

// An empty output slot still adds an empty vector, and a complex array adds a second one for its
// imaginary part. A result that goes missing or turns from real to complex therefore changes the
// list and fails same_all().
std::vector<std::vector<double>> outputs(const th::Result& r) {
  std::vector<std::vector<double>> v;
  for (const th::Array& a : r.out) {
    v.push_back(a ? a.re() : std::vector<double>{});
    if (a && a.is_complex()) v.push_back(a.im());
  }
  return v;
}

// Owns the argument arrays. deliverables() passes bare pointers to them, so the object must
// outlive its calls.
struct DeliverableCall {
  const char* name;
  std::vector<th::Array> args;
  int nlhs;
};

std::vector<DeliverableCall> deliverable_calls() {
  std::vector<DeliverableCall> calls;
  auto col = [](const std::vector<double>& v) { return th::column(v); };
  {
    DeliverableCall c{"cirjump_cf_c", {}, 2};
    c.args.push_back(col(wide(50001, -50, 50, 70)));
    c.args.push_back(col(wide(50001, -400, 400, 71)));
    for (double p : {0.02, 0.5, 0.03, 0.12, 0.2, 0.015, 5.0}) c.args.push_back(th::scalar(p));
    calls.push_back(std::move(c));
  }
  {
    DeliverableCall c{"cirjump_logcf_c", {}, 2};
    c.args.push_back(col(wide(50001, -50, 50, 72)));
    c.args.push_back(col(wide(50001, -400, 400, 73)));
    for (double p : {0.001, 0.05, 0.2, 1e-3, 1.5, 0.3, 30.0}) c.args.push_back(th::scalar(p));
    calls.push_back(std::move(c));
  }
  const Names n = names(1000, 74);
  std::vector<double> T0(1000);
  // Maturities run through 40 quarter steps and add an offset in [0, 0.25): i = 43 gives 0.5 + 3 *
  // 0.25 = 1.25 plus its offset. All of them lie between 0.5 and 10.5, so names differ in how many
  // quarters they span.
  for (std::size_t i = 0; i < T0.size(); ++i) T0[i] = 0.5 + double(i % 40) * 0.25 + n.start[i];
  const std::vector<double>& T = T0;
  {
    DeliverableCall c{"cirjump_quarterly_c", {}, 1};
    for (const auto* v : {&n.x0, &n.kappa, &n.theta, &n.sigma, &n.l, &n.mu, &T, &n.u})
      c.args.push_back(col(*v));
    calls.push_back(std::move(c));
  }
  {
    DeliverableCall c{"cirjump_timed_c", {}, 1};
    for (const auto* v : {&n.x0, &n.kappa, &n.theta, &n.sigma, &n.l, &n.mu, &n.u})
      c.args.push_back(col(*v));
    c.args.push_back(th::real(1000, 40, wide(40000, -1, 30, 75)));
    calls.push_back(std::move(c));
  }
  const auto b = break_sets(1201);
  const std::vector<double> coefs = wide(4 * 1200, -3, 3, 76);
  {
    DeliverableCall c{"grid_poly3_c2", {}, 1};
    c.args.push_back(th::scalar(1.0 / 200003));
    c.args.push_back(th::scalar(200003));
    // The set with repeats and near-ties; the call below takes the sorted set for its real curve
    // and the unsorted one for its imaginary curve.
    c.args.push_back(th::row(b[1]));
    c.args.push_back(th::real(1200, 4, coefs));
    calls.push_back(std::move(c));
  }
  {
    DeliverableCall c{"gridded_cf_c", {}, 1};
    c.args.push_back(th::scalar(1.0 / 100003));
    c.args.push_back(th::scalar(100003));
    c.args.push_back(th::row(b[0]));
    c.args.push_back(th::real(1200, 4, coefs));
    c.args.push_back(th::row(b[2]));
    c.args.push_back(th::real(1200, 4, wide(4 * 1200, -3, 3, 77)));
    calls.push_back(std::move(c));
  }
  {
    DeliverableCall c{"mixed_default_pmf3", {}, 1};
    std::vector<double> a(1000), w(1000), breaks(51), dens(250);
    std::mt19937_64 g(78);
    std::uniform_real_distribution<double> U(0.0, 1.0);
    for (std::size_t i = 0; i < 1000; ++i) a[i] = 0.2 * U(g), w[i] = 1 - 0.05 * U(g);
    for (int j = 0; j <= 50; ++j) breaks[j] = -2.0 + 0.3 * j;
    for (auto& d : dens) d = U(g);
    c.args.push_back(th::row(a));
    c.args.push_back(th::row(w));
    c.args.push_back(th::row(breaks));
    c.args.push_back(th::real(5, 50, dens));
    calls.push_back(std::move(c));
  }
  return calls;
}

// Windows has no interposed pthread_create, so the value there is only a placeholder, and the
// checks that use it are compiled out.
int starts() {
#if defined(_WIN32)
  return -1;
#else
  return thread_starts.load();
#endif
}

void deliverables() {
  for (const DeliverableCall& c : deliverable_calls()) {
    const th::Mex mex(c.name);
    std::vector<const mxArray*> args;
    for (const th::Array& a : c.args) args.push_back(a.get());
    set_threads(nullptr);
    // Read after the deliverable is loaded and just before the call. The kernel tests have already
    // raised the counter, so only the difference says anything about this call.
    [[maybe_unused]] const int before = starts();
    const th::Result base = mex.call(args, c.nlhs);
    expect(base.clean(), std::string(c.name) + " with CIRJUMP_NUM_THREADS unset: " + th::describe(base));
    const auto want = outputs(base);
#if !defined(_WIN32)
    expect(starts() == before, std::string(c.name) + ": a call with CIRJUMP_NUM_THREADS unset started " +
                                   std::to_string(starts() - before) + " threads");
#endif
    // A mix of plain counts, 0 for the hardware count, a number with blanks around it, and text
    // that is no valid count. The blanks must be accepted: " 4 " is expected to start threads
    // below.
    for (const char* v : {"1", "2", "3", "8", "0", " 4 ", "abc", "-2", "2.5", ""}) {
      set_threads(v);
      [[maybe_unused]] const int s0 = starts();
      const th::Result r = mex.call(args, c.nlhs);
      const std::string what = std::string(c.name) + " with CIRJUMP_NUM_THREADS='" + v + "'";
      expect(r.clean() && same_all(outputs(r), want), what);
#if !defined(_WIN32)
      // The values that must leave the call on one thread: 1 itself and the invalid ones,
      // including the empty string.
      const bool one = std::strcmp(v, "1") == 0 || std::strcmp(v, "abc") == 0 ||
                       std::strcmp(v, "-2") == 0 || std::strcmp(v, "2.5") == 0 || *v == '\0';
      const int started = starts() - s0;
      if (one)
        expect(started == 0, what + " started " + std::to_string(started) + " threads");
      else if (std::strcmp(v, "0") != 0 || par::hardware_workers() > 1)
        expect(started > 0, what + " started no thread");
#endif
    }
    set_threads(nullptr);
  }
}

}  // namespace

// ---- Calls a host may stop ---------------------------------------------------------------

// A host that never stops a call, but asks to be polled: the work is then cut into blocks
// on one worker too, and every bit must stay as it is.
bool never(void* polls) {
  ++*static_cast<int*>(polls);
  return false;
}

// A host whose check says stop at its first look.
bool at_once(void* polls) {
  ++*static_cast<int*>(polls);
  return true;
}

void stopped_calls() {
  // Ranges: on one worker the first block runs unasked and the host's first look stops
  // the rest; on several, none starts once the stop is requested, and run() returns with
  // every worker joined.
  const std::size_t units = std::size_t(1) << 20;
  for (unsigned w : {1u, 4u}) {
    int polls = 0;
    // The first field is the stop flag. With four workers it is set from the start, so no range
    // may run; with one it is clear and the stop has to come from at_once.
    par::Stop stop{{w > 1}, at_once, &polls};
    std::atomic<std::size_t> done{0};
    auto body = [&](std::size_t b, std::size_t e, unsigned) { done += e - b; };
    std::size_t chunk;
    {
      par::StopScope scope(&stop);
      // Asked for inside the scope, so that the size is the one used for a call that can be
      // stopped.
      chunk = par::chunk_for(w, units, 64);
      par::for_ranges(w, units, chunk, body);
    }
    // Bounds the block, since a stop between blocks is only useful if a block is a small share of
    // the work.
    expect(chunk <= 64 * par::stop_block_chunks, label("blocks of a stoppable call", w));
    // One worker: exactly one chunk done and one poll. Four workers: nothing done and no poll,
    // because the flag was already set.
    expect(done == (w == 1 ? chunk : 0) && polls == (w == 1 ? 1 : 0),
           label("a stop between ranges", w));
    expect(!par::stop_requested(), "no stop once the scope has ended");
  }
  // The recursion of a long portfolio looks between blocks of names and stops.
  const std::uint32_t n = 200000;
  std::vector<double> p(n, 0.5), dist(n + 1);
  int polls = 0;
  par::Stop stop{{false}, at_once, &polls};
  {
    par::StopScope scope(&stop);
    banded_default_pmf(p.data(), dist.data(), n);
  }
  // None would mean that the recursion does not ask its host, and more than one that it went on
  // after being told to stop.
  expect(polls == 1, "banded_default_pmf asks between blocks of names");
}

int main() {
  complex_transforms();
  per_name_transforms();
  grid_curves();
  quadrature();
  {
    // The same comparisons with the work cut into the blocks a stoppable call takes.
    int polls = 0;
    par::Stop stop{{false}, never, &polls};
    // The scope acts until the closing brace, so stopped_calls() starts without it and can set up
    // its own.
    par::StopScope scope(&stop);
    complex_transforms();
    per_name_transforms();
    grid_curves();
    quadrature();
    expect(polls > 0, "a stoppable call polls its host");
  }
  stopped_calls();
  concurrent_callers();
  deliverables();
  std::printf("%s: %d failures (hardware workers %u)\n", failures ? "FAIL" : "ok", failures,
              par::hardware_workers());
  return failures ? 1 : 0;
}
