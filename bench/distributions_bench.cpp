// The default-count distributions: the banded recursion on its own and the three
// distribution kernels, for 125 and 1,000 names, beside the same multiply-add updates in
// a tight vectorised loop (plus the C-library calls the kernel makes) and beside the
// plain scalar loop of the same updates, whose results must be the same bits.
#include <cmath>
#include <cstring>

#include "bench/bench.h"
#include "distributions/banded_default_pmf.h"
#include "distributions/factor_default_pmf.h"
#include "distributions/quadrature_default_pmf.h"
#include "distributions/sector_default_pmf.h"
#include "tests/distributions/reference.h"

namespace {

// The block lengths of the count updates, one per name added, in order.
using Profile = std::vector<std::uint32_t>;

// The option applies per function, so noinline is needed too: inlined into a caller, the loop
// could be compiled under the caller's settings.
#define SCALAR __attribute__((optimize("no-tree-vectorize"), noinline))

// The recursions exactly as written, one count at a time. The update loops are written
// here rather than taken from the test references: they are a timed row, compiled without
// vectorisation, and count their updates for the floor.
SCALAR void scalar_banded_default_pmf(const double* p, double* dist, std::uint32_t n,
                                      Profile* prof) {
  // L caps the highest count updated; counts above it keep the zero they are given when their name
  // is added.
  const std::uint32_t L = ref::band(p, n);
  dist[0] = 1.0;
  for (std::uint32_t j = 0; j < n; ++j) {
    const double q = p[j];
    dist[j + 1] = 0.0;
    // After j + 1 names at most j + 1 can have defaulted. With L = 3 and five names the blocks are
    // 1, 2, 3, 3, 3, or 12 updates.
    const std::uint32_t top = L < j + 1 ? L : j + 1;
    // Runs downwards because dist[kk - 1] must still hold the value from before this name. For p =
    // 0.1 then 0.2, {0.9, 0.1} becomes dist[2] = 0.02, dist[1] = 0.08 + 0.18 = 0.26 and, last,
    // dist[0] = 0.72.
    for (std::uint32_t kk = top; kk >= 1; --kk) dist[kk] = (1 - q) * dist[kk] + q * dist[kk - 1];
    dist[0] = (1 - q) * dist[0];
    if (prof) prof->push_back(top);
  }
}

// Adds count names to a distribution that already covers offset names, without resetting it.
// Entries above offset must be zero on entry, since the first update reads dist[offset + 1]. No
// band is applied here.
SCALAR void scalar_group_loss(const double* p, double* dist, std::uint32_t count,
                              std::uint32_t offset, Profile* prof) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const double q = p[i];
    for (std::uint32_t k = offset + i + 1; k >= 1; --k)
      dist[k] = dist[k] * (1 - q) + dist[k - 1] * q;
    dist[0] = dist[0] * (1 - q);
    if (prof) prof->push_back(offset + i + 1);
  }
}

// Turns the factor value x into one default probability per name, left in p, and runs the banded
// recursion on them. The order of the arithmetic matters, as the result is compared with the
// kernel bit for bit.
SCALAR void scalar_factor(double* dist, const double* a, const double* w, double x,
                          std::uint32_t n, double* p, Profile* prof) {
  for (std::uint32_t i = 0; i < n; ++i) p[i] = 1 - w[i] * std::exp((-x) * a[i]);
  scalar_banded_default_pmf(p, dist, n, prof);
}

// Given x, each sector has two equally likely states, ya and yb. Its names are added once under
// each state and the two results averaged before the next sector. Names must be sorted by sector,
// because the scan for a sector's names only moves forward.
SCALAR void scalar_sector(double* dist, const double* a, const double* w, double x,
                          std::uint32_t n, std::uint32_t nsec, const double* sector,
                          const double* c, const double* ya, const double* yb, double* pa,
                          double* pb, double* ta, double* tb, Profile* prof) {
  dist[0] = 1.0;
  for (std::uint32_t k = 1; k <= n; ++k) dist[k] = 0.0;
  for (std::uint32_t i = 0; i < n; ++i) {
    // Sector numbers are stored as doubles from 1, while ya and yb are indexed from 0.
    const std::int32_t s = std::int32_t(sector[i]) - 1;
    pa[i] = 1 - w[i] * std::exp((-x) * a[i] - ya[s] * c[i]);
    pb[i] = 1 - w[i] * std::exp((-x) * a[i] - yb[s] * c[i]);
  }
  std::uint32_t start = 0;
  for (std::uint32_t g = 1; g <= nsec; ++g) {
    // Both states start from the distribution of all earlier sectors, so that averaging leaves the
    // joint distribution so far.
    for (std::uint32_t k = 0; k <= n; ++k) ta[k] = dist[k], tb[k] = dist[k];
    const std::uint32_t begin = start;
    std::uint32_t count = 0;
    while (start < n && sector[start] <= double(g)) ++start, ++count;
    // begin serves twice: as the position of the sector's first name and as the number of names
    // already in ta and tb. A sector without names leaves two equal copies, whose average is dist
    // again.
    scalar_group_loss(pa + begin, ta, count, begin, prof);
    scalar_group_loss(pb + begin, tb, count, begin, prof);
    for (std::uint32_t k = 0; k <= n; ++k) dist[k] = (ta[k] + tb[k]) / 2.0;
  }
}

// Sums the conditional distributions over the quadrature nodes into dist, which the caller must
// have zeroed, then normalises. p and cond are scratch, overwritten at each node.
SCALAR void scalar_mixed(double* dist, const double* a, const double* w, const double* breaks,
                         const double* dens, std::uint32_t n, std::uint32_t nbreaks,
                         std::uint32_t npts, double* p, double* cond, Profile* prof) {
  const double *z, *om;
  gauss_legendre_rule(npts, &z, &om);
  // Points are the outer loop and intervals the inner one. The order of the additions into dist
  // affects their rounding, so swapping the loops could change the final bits.
  for (std::uint32_t i = 0; i < npts; ++i)
    for (std::uint32_t j = 0; j + 1 < nbreaks; ++j) {
      // Maps a node from [-1, 1] into the interval: z = 0 on [0, 0.16] lands on 0.08. The matching
      // weight below is halved and scaled by the width for the same reason.
      const double t = breaks[j] + ((z[i] + 1) * 0.5) * (breaks[j + 1] - breaks[j]);
      ref::mixed_default_probabilities(t, a, w, n, p);
      scalar_banded_default_pmf(p, cond, n, prof);
      // The density is stored with the point index running fastest: with 5 points, point 2 of
      // interval 3 is at 2 + 5 * 3 = 17.
      const double f = ((om[i] * 0.5) * (breaks[j + 1] - breaks[j])) * dens[i + npts * j];
      for (std::uint32_t k = 0; k <= n; ++k) dist[k] = f * cond[k] + dist[k];
    }
  // Dividing by the sum makes the probabilities add up to one, up to rounding, although the
  // weighted densities need not.
  double total = 0.0;
  for (std::uint32_t k = 0; k <= n; ++k) total += dist[k];
  for (std::uint32_t k = 0; k <= n; ++k) dist[k] = dist[k] / total;
}

// The same number of multiply-add updates, in the same blocks, two counts to an
// instruction on independent arrays: what the updates cost with nothing in their way.
void vector_updates(const Profile& prof, double* out, const double* x, const double* y) {
  typedef double v2 __attribute__((vector_size(16)));
  const v2 r = {0.97, 0.97}, q = {0.03, 0.03};
  for (std::uint32_t top : prof) {
    std::uint32_t k = 0;
    // A block of 5 takes two vector steps, at k = 0 and k = 2, and leaves k = 4 to the scalar line
    // below.
    for (; k + 2 <= top; k += 2) {
      v2 a, b;
      // Copying through memcpy permits any alignment; k moves in steps of two doubles, but the
      // arrays promise no 16-byte boundary.
      std::memcpy(&a, x + k, 16);
      std::memcpy(&b, y + k, 16);
      const v2 c = r * a + q * b;
      std::memcpy(out + k, &c, 16);
    }
    if (k < top) out[k] = 0.97 * x[k] + 0.03 * y[k];
    // Each block overwrites the same part of out, so without this the compiler could drop the
    // stores of earlier blocks.
    benchmark::ClobberMemory();
  }
}

// A portfolio: default probabilities of 0.1 to 2 percent at a factor value of 0, rising
// with the factor (a few percent at x = 1), ten sectors of contiguous names, and a unit
// exponential factor on [0, 8] for the quadrature.
struct Portfolio {
  std::uint32_t n;
  std::vector<double> a, w, c, sector, ya, yb, breaks, dens;
  std::vector<std::uint32_t> index;  // the kernel's 0-based sectors
  // These are initialised after the vectors above, so the constructor's initialiser list can't
  // read them and repeats their values: 10 sectors, 51 breaks and 5 * 50 densities. Change both
  // together.
  std::uint32_t nsec = 10, nbreaks = 51, npts = 5;
  double x = 1.0;
  explicit Portfolio(std::uint32_t names)
      : n(names),
        a(bench::uniform(names, 0.005, 0.02, 31)),
        w(bench::uniform(names, 0.98, 0.999, 32)),
        c(bench::uniform(names, 0.05, 0.3, 33)),
        sector(names),
        ya(bench::uniform(10, -1.0, 0.0, 34)),
        yb(bench::uniform(10, 0.0, 1.0, 35)),
        breaks(51),
        dens(5 * 50) {
    // Integer division gives ascending, nearly equal groups: of 125 names, 0 to 12 fall in sector
    // 1, 13 to 24 in sector 2 and the last in sector 10.
    for (std::uint32_t i = 0; i < n; ++i) sector[i] = double(1 + i * nsec / n);
    index.resize(n);
    sector_indices(sector.data(), n, nsec, index.data());
    // Fifty equal intervals of width 0.16, from 0 to 8.
    for (std::uint32_t j = 0; j < nbreaks; ++j) breaks[j] = 8.0 * j / (nbreaks - 1);
    // A unit exponential factor density at each node of each interval.
    const double *z, *om;
    gauss_legendre_rule(npts, &z, &om);
    for (std::uint32_t j = 0; j + 1 < nbreaks; ++j)
      for (std::uint32_t i = 0; i < npts; ++i) {
        const double t = breaks[j] + ((z[i] + 1) * 0.5) * (breaks[j + 1] - breaks[j]);
        dens[i + npts * j] = std::exp(-t);
      }
  }
  // The banded recursion takes probabilities directly, so they are computed ahead of timing. At x
  // = 1 they lie between about 0.6 and 3.9 percent.
  std::vector<double> p() const {
    std::vector<double> v(n);
    for (std::uint32_t i = 0; i < n; ++i) v[i] = 1 - w[i] * std::exp((-x) * a[i]);
    return v;
  }
};

enum Which { COND, FACTOR, SECTOR, MIXED };

// Holds the portfolio by reference, so the portfolio must outlive it. The buffers have n + 1
// entries, for counts 0 to n, and are allocated once, outside the timed loops.
struct Run {
  const Portfolio& P;
  std::vector<double> p, dist, scratch1, scratch2, scratch3, scratch4;
  explicit Run(const Portfolio& pf)
      : P(pf), p(pf.p()), dist(pf.n + 1), scratch1(pf.n + 1), scratch2(pf.n + 1),
        scratch3(pf.n + 1), scratch4(pf.n + 1) {}
  void kernel(Which w) {
    switch (w) {
      case COND: banded_default_pmf(p.data(), dist.data(), P.n); break;
      case FACTOR:
        factor_default_pmf(dist.data(), P.a.data(), P.w.data(), &P.x, P.n, scratch1.data());
        break;
      case SECTOR:
        sector_default_pmf(dist.data(), P.a.data(), P.w.data(), &P.x, P.n, P.nsec,
                           P.index.data(), P.c.data(), P.ya.data(), P.yb.data(),
                           scratch1.data(), scratch2.data(), scratch3.data(), scratch4.data());
        break;
      case MIXED:
        // Clears the previous iteration's result. The fill is part of the timed call, here as in
        // scalar().
        std::fill(dist.begin(), dist.end(), 0.0);
        quadrature_default_pmf(dist.data(), P.a.data(), P.w.data(), P.breaks.data(), P.dens.data(),
                               P.n, P.nbreaks, P.npts, scratch1.data(), scratch2.data(),
                               Accuracy::defined);
        break;
    }
  }
  // Passes the same arguments as kernel(), so that the recorded calls are those of the timed work.
  // COND records nothing, as its exponentials were taken in the constructor, and its floor is the
  // updates alone.
  void traced(Which w) {
    switch (w) {
      case COND: break;
      case FACTOR:
        libm_trace::kernel("factor_default_pmf", &factor_default_pmf)(
            dist.data(), P.a.data(), P.w.data(), &P.x, P.n, scratch1.data());
        break;
      case SECTOR:
        libm_trace::kernel("sector_default_pmf", &sector_default_pmf)(
            dist.data(), P.a.data(), P.w.data(), &P.x, P.n, P.nsec, P.index.data(),
            P.c.data(), P.ya.data(), P.yb.data(), scratch1.data(), scratch2.data(),
            scratch3.data(), scratch4.data());
        break;
      case MIXED:
        std::fill(dist.begin(), dist.end(), 0.0);
        libm_trace::kernel("quadrature_default_pmf", &quadrature_default_pmf)(
            dist.data(), P.a.data(), P.w.data(), P.breaks.data(), P.dens.data(), P.n,
            P.nbreaks, P.npts, scratch1.data(), scratch2.data(), Accuracy::defined);
        break;
    }
  }
  // With a null prof nothing is recorded, which keeps the vector's growth out of the timing. The
  // sector case reads the 1-based sector numbers, not the kernel's index.
  void scalar(Which w, Profile* prof) {
    switch (w) {
      case COND: scalar_banded_default_pmf(p.data(), dist.data(), P.n, prof); break;
      case FACTOR:
        scalar_factor(dist.data(), P.a.data(), P.w.data(), P.x, P.n, scratch1.data(), prof);
        break;
      case SECTOR:
        scalar_sector(dist.data(), P.a.data(), P.w.data(), P.x, P.n, P.nsec, P.sector.data(),
                      P.c.data(), P.ya.data(), P.yb.data(), scratch1.data(), scratch2.data(),
                      scratch3.data(), scratch4.data(), prof);
        break;
      case MIXED:
        std::fill(dist.begin(), dist.end(), 0.0);
        scalar_mixed(dist.data(), P.a.data(), P.w.data(), P.breaks.data(), P.dens.data(), P.n,
                     P.nbreaks, P.npts, scratch1.data(), scratch2.data(), prof);
        break;
    }
  }
};

void register_distribution(const char* name, Which which) {
  for (std::uint32_t n : {125u, 1000u}) {
    const Portfolio probe(n);
    Run r(probe);
    Profile prof;
    // One untimed run counts the updates, because add() needs the units at registration. The
    // sector case with 125 names gives 2 * (1 + ... + 125) = 15750.
    r.scalar(which, &prof);
    double updates = 0;
    for (auto t : prof) updates += t;
    const std::string row = std::string(name) + ", " + std::to_string(n) + " names" +
                            (which == MIXED ? ", 5 points x 50 intervals" : "");
    // The body runs long after this loop has ended, so it captures n and which by value and builds
    // its own portfolio. Fixed seeds make that portfolio identical to the probe.
    bench::add("Distributions", row, "kernel", "count update", updates,
               [=](benchmark::State& s) {
                 const Portfolio pf(n);
                 Run run(pf);
                 for (auto _ : s) {
                   run.kernel(which);
                   benchmark::ClobberMemory();
                 }
               });
    bench::add("Distributions", row, "floor", "count update", updates,
               [=](benchmark::State& s) {
                 const Portfolio pf(n);
                 Run run(pf);
                 // The trace and the block lengths are collected before the loop, so that just the
                 // library calls and the updates are timed.
                 const auto trace = bench::trace_of([&] { run.traced(which); });
                 Profile pr;
                 run.scalar(which, &pr);
                 std::vector<double> x(n + 2, 0.5), y(n + 2, 0.25), out(n + 2);
                 for (auto _ : s) {
                   bench::libm_floor(*trace);
                   vector_updates(pr, out.data(), x.data(), y.data());
                 }
               });
    bench::add("Distributions", row, "plain scalar loop", "count update", updates,
               [=](benchmark::State& s) {
                 const Portfolio pf(n);
                 Run a(pf), b(pf);
                 a.kernel(which);
                 b.scalar(which, nullptr);
                 // Compares bits, not values: 0.0 and -0.0 count as different. A mismatch is
                 // reported as an error, which Collector skips, so the table shows a dash.
                 if (std::memcmp(a.dist.data(), b.dist.data(), (n + 1) * sizeof(double)) != 0) {
                   s.SkipWithError("the plain scalar loop does not give the kernel's bits");
                   return;
                 }
                 for (auto _ : s) {
                   b.scalar(which, nullptr);
                   benchmark::ClobberMemory();
                 }
               });
  }
}

// The initialiser runs for its side effects, registering everything before main starts the
// benchmarks; the value is of no use.
const int registered = [] {
  register_distribution("banded_default_pmf", COND);
  register_distribution("factor_default_pmf_c2", FACTOR);
  register_distribution("sector_default_pmf_c", SECTOR);
  register_distribution("mixed_default_pmf3", MIXED);
  // The table name must match the one given to add(), as notes are looked up by it and an
  // unmatched note would not be printed.
  bench::note("Distributions",
              "Unit: one multiply-add update of one default count. Floor: the same number of "
              "updates, in the same block lengths, as a tight two-wide (SSE2) loop over "
              "independent arrays, plus every C-library call the kernel makes on the same "
              "arguments (traced). Plain scalar loop: the same recursion written as defined "
              "and compiled without vectorisation; its result is checked to be the kernel's, "
              "bit for bit, before it is timed. kernel / plain scalar loop below 0.5 means the "
              "kernel is more than twice as fast.");
  return 0;
}();

}  // namespace
