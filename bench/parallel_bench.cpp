// Worker threads against the calling thread alone: each row is one call of a kernel entry
// that shares out its work, timed with 1 worker (the kernel column) and with 2, 4, 8 and
// the hardware count allowed. Small calls show that work below the entries' thresholds
// stays on the calling thread and costs nothing more.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "distributions/quadrature_default_pmf.h"
#include "parallel/parallel.h"
#include "transforms/cirjump_cf_vector.h"
#include "transforms/cirjump_quarterly.h"
#include "transforms/cirjump_timed.h"
#include "transforms/gridded_cf.h"
#include "utilities/grid_poly3.h"

namespace {

// Registers at program start a table that compares worker counts. Each row function hands row() a
// factory; row() registers one benchmark per count from counts(), and that benchmark builds a Call
// owning its inputs, then times its operator() with the worker count as argument. The table name
// ties together the rows, the speed-up columns and the closing note, and the initializer of
// registered sets the order in which they are added.
const char* const table = "Worker threads";

// The hardware count is appended when the fixed list lacks it: 8 leaves four columns, while 6
// gives 1, 2, 4, 8, 6, so the result is not always ascending.
std::vector<unsigned> counts() {
  std::vector<unsigned> c = {1, 2, 4, 8};
  const unsigned hw = par::hardware_workers();
  if (std::find(c.begin(), c.end(), hw) == c.end()) c.push_back(hw);
  return c;
}

// One worker is labelled "kernel" because that column is the baseline the speed-ups are taken
// against.
std::string column(unsigned w) {
  return w == 1 ? std::string("kernel") : std::to_string(w) + " workers";
}

// One row: setup() builds the inputs once per benchmark, call(workers) is one call.
template <class Make>
void row(const std::string& name, const std::string& unit, double units, Make make) {
  // The benchmark body copies make and w, since it must not refer to this function's locals once
  // row() has returned.
  for (unsigned w : counts())
    bench::add(table, name, column(w), unit, units, [=](benchmark::State& s) {
      // Building the inputs ahead of the loop keeps allocation and random draws out of the timing.
      // The same Call then serves all iterations, so its buffers stay allocated.
      auto call = make();
      for (auto _ : s) {
        // The clobber after the call makes the compiler assume the results in memory are read, so
        // their stores cannot be dropped.
        call(w);
        benchmark::ClobberMemory();
      }
    });
}

void complex_rows() {
  // The small sizes probe the threshold given in the note, 512 elements a worker: 1024 arguments
  // can occupy two workers, while 512 and 100 stay on the calling thread.
  for (std::size_t n : {std::size_t(1000000), std::size_t(4096), std::size_t(1024),
                        std::size_t(512), std::size_t(100)})
    for (auto [name, vec] : {std::pair{"cirjump_cf_c", &cirjump_cf_vector},
                             std::pair{"cirjump_logcf_c", &cirjump_logcf_vector}}) {
      // The log transform is measured at the largest size alone; the smaller sizes are there for
      // the threshold, which cirjump_cf_c already shows.
      if (n < 1000000 && vec == &cirjump_logcf_vector) continue;
      // The capture vec = vec makes a plain copy, because a structured binding cannot be captured
      // directly before C++20.
      row(std::string(name) + ", " + bench::size_label(n) + " arguments", "element", double(n),
          [n, vec = vec] {
            // Pointers into the vectors are taken inside operator(), not stored, so a Call can be
            // moved or copied without leaving them dangling.
            struct Call {
              decltype(&cirjump_cf_vector) vec;
              std::vector<double> re, im, ore, oim;
              void operator()(unsigned w) {
                const double x0 = 0.02, kappa = 0.5, theta = 0.03, sigma = 0.12, l = 0.2,
                             mu = 0.015, T = 5.0;
                vec({ore.data(), 1}, {oim.data(), 1}, {re.data(), 1}, {im.data(), 1}, &x0,
                    &kappa, &theta, &sigma, &l, &mu, &T, std::uint32_t(re.size()),
                    Accuracy::defined, w);
              }
            };
            // Aggregate initialization follows the member order vec, re, im, ore, oim. The fixed
            // seeds 11 and 12 give all worker counts the same arguments.
            return Call{vec, bench::uniform(n, -2.0, 0.0, 11), bench::uniform(n, -100.0, 100.0, 12),
                        std::vector<double>(n), std::vector<double>(n)};
          });
    }
}

// Inputs for both per-name kernels: start serves the quarterly one and times the timed one. The
// literal 40 that sizes times and out must agree with ncols, or the kernels would be told of a
// different number of cells than the buffers hold.
struct Names : bench::NameParams {
  std::int32_t m, ncols = 40;
  std::vector<double> start, times, out;
  explicit Names(std::int32_t n)
      : NameParams(std::size_t(n)),
        m(n),
        start(bench::uniform(n, 0.0, 0.25, 27)),
        times(bench::uniform(std::size_t(n) * 40, 0.0, 10.0, 29)),
        out(std::size_t(n) * 40) {}
};

void per_name_rows() {
  // By the note's threshold of 4096 cells, 100 names (4000 cells) and 10 names (400 cells) stay on
  // the calling thread, while 1000 names (40000 cells) can be shared out.
  for (std::int32_t m : {1000, 10000, 100, 10}) {
    const std::string size = std::to_string(m) + " names x 40 times";
    row("cirjump_quarterly_c, " + size, "name x time", 40.0 * m, [m] {
      struct Call {
        Names a;
        void operator()(unsigned w) {
          // The quarterly entry takes m and ncols before u, whereas the timed entry below takes u
          // first.
          cirjump_quarterly_parallel(a.x0.data(), a.start.data(), a.kappa.data(), a.theta.data(),
                                     a.sigma.data(), a.l.data(), a.mu.data(), a.out.data(), a.m,
                                     a.ncols, a.u.data(), Accuracy::defined, w);
        }
      };
      return Call{Names(m)};
    });
    // The two small sizes are run for the quarterly kernel alone.
    if (m != 1000 && m != 10000) continue;
    row("cirjump_timed_c, " + size, "name x time", 40.0 * m, [m] {
      struct Call {
        Names a;
        void operator()(unsigned w) {
          cirjump_timed_parallel(a.x0.data(), a.times.data(), a.kappa.data(), a.theta.data(),
                                 a.sigma.data(), a.l.data(), a.mu.data(), a.out.data(),
                                 a.u.data(), a.m, a.ncols, Accuracy::defined, w);
        }
      };
      return Call{Names(m)};
    });
  }
}

// Sorted breaks on [0, 1] and cubics of the size a fitted log-transform has.
struct Curve {
  std::vector<double> breaks, coefs;
  // n breaks bound n - 1 pieces with four coefficients each, so 200 breaks need 796 coefficients.
  // The coefficients use seed + 1, which is why callers space their seeds by two (41, 43, 45).
  Curve(std::size_t n, std::uint64_t seed)
      : breaks(bench::uniform(n, 0.0, 1.0, seed)), coefs(bench::uniform(4 * (n - 1), -1.0, 1.0, seed + 1)) {
    // The draws come unordered and the breaks must ascend. Setting the first to 0 afterwards keeps
    // the order, as the draws start at 0.
    std::sort(breaks.begin(), breaks.end());
    breaks.front() = 0.0;
  }
};

void grid_rows() {
  // 10000 points lie above the note's threshold for gridded_cf_c (4096) but below the one for
  // grid_poly3_c2 (65536), so the two rows differ at this size.
  for (std::int32_t count : {1000000, 100000, 10000}) {
    const std::string size = bench::size_label(std::size_t(count)) + " grid points";
    row("gridded_cf_c, " + size, "element", double(count), [count] {
      struct Call {
        std::int32_t count;
        Curve re, im;
        std::vector<double> z, values;
        std::vector<std::int32_t> pieces;
        void operator()(unsigned w) {
          const double h = 1.0 / count;
          // Real and imaginary parts are interleaved in z: they start at offsets 0 and 1 and
          // advance by 2, hence the 2 * count doubles allocated below.
          gridded_cf(z.data(), z.data() + 1, 2, &h, re.breaks.data(), re.coefs.data(),
                     im.breaks.data(), im.coefs.data(), count, std::uint32_t(re.breaks.size()),
                     values.data(), pieces.data(), w);
        }
      };
      // The lengths of values and pieces come from gridded_cf_scratch, so they follow the kernel's
      // own scratch requirement instead of assuming one slot per point.
      return Call{count, Curve(200, 41), Curve(200, 43), std::vector<double>(2 * std::size_t(count)),
                  std::vector<double>(gridded_cf_scratch(count)),
                  std::vector<std::int32_t>(gridded_cf_scratch(count))};
    });
    row("grid_poly3_c2 (bin pass and evaluation), " + size, "element", double(count), [count] {
      struct Call {
        std::int32_t count;
        Curve c;
        std::vector<double> v;
        std::vector<std::int32_t> idx;
        void operator()(unsigned w) {
          const double h = 1.0 / count;
          grid_poly3_curve(&h, v.data(), c.breaks.data(), c.coefs.data(), idx.data(), count,
                           std::int32_t(c.breaks.size()), w);
        }
      };
      return Call{count, Curve(200, 45), std::vector<double>(std::size_t(count)),
                  std::vector<std::int32_t>(std::size_t(count))};
    });
  }
}

void distribution_rows() {
  for (std::uint32_t n : {1000u, 125u}) {
    // The unit count is 5 points times 50 intervals per name: 250000 name-nodes for 1000 names and
    // 31250 for 125, both above the note's threshold of 16384.
    row("mixed_default_pmf3, " + std::to_string(n) + " names, 5 points x 50 intervals",
        "name x node", 250.0 * n, [n] {
          struct Call {
            std::uint32_t n;
            std::vector<double> a, w, breaks, dens, dist, scratch;
            void operator()(unsigned requested) {
              // The worker count is settled first because the scratch size depends on it; the
              // kernel must then get this same k, not the requested number.
              const unsigned k = quadrature_default_pmf_workers(requested, n, 51, 5);
              // This resize is inside the timed call, but from the second iteration on the size is
              // unchanged and nothing is allocated.
              scratch.resize(quadrature_default_pmf_scratch(n, 51, 5, k));
              std::fill(dist.begin(), dist.end(), 0.0);
              quadrature_default_pmf_parallel(dist.data(), a.data(), w.data(), breaks.data(),
                                              dens.data(), n, 51, 5, scratch.data(),
                                              Accuracy::defined, k);
            }
          };
          Call c{n, bench::uniform(n, 0.005, 0.02, 31), bench::uniform(n, 0.98, 0.999, 32),
                 std::vector<double>(51), bench::uniform(250, 0.0, 1.0, 33),
                 std::vector<double>(n + 1), {}};
          // 51 evenly spaced breaks from 0 to 8, a step of 0.16, bounding the 50 intervals.
          for (int j = 0; j <= 50; ++j) c.breaks[j] = 8.0 * j / 50;
          return c;
        });
  }
}

// What the machine gives for work that shares nothing: 64 equal pieces, each eight
// independent chains of two-wide multiply-adds in registers, no memory traffic. Its
// speed-up is the ceiling for the throughput-bound kernels (banded_default_pmf's recursion, the
// bin pass); latency-bound ones, whose every step waits for the one before, lose less to
// a neighbour on a shared core.
void ceiling_row() {
  row("reference: 64 pieces of independent multiply-adds", "piece", 64.0, [] {
    struct Call {
      double sink = 0.0;
      void operator()(unsigned w) {
        auto body = [this](std::size_t b, std::size_t e, unsigned) {
          typedef double v2 __attribute__((vector_size(16)));
          v2 a[8];
          // Starting values differ by 1e-9 from chain to chain, so the compiler cannot merge the
          // eight into one.
          for (int k = 0; k < 8; ++k) a[k] = v2{1.0 + k * 1e-9, 1.0};
          // The map a * m + c has its fixed point at c / (1 - m) = 1e-9 / 1e-9 = 1, so values
          // starting near 1 stay there and never drift into overflow or slow subnormal numbers.
          const v2 m = {0.999999999, 0.999999999}, c = {1e-9, 1e-9};
          for (std::size_t piece = b; piece < e; ++piece)
            for (int i = 0; i < 100000; ++i)
              for (int k = 0; k < 8; ++k) a[k] = a[k] * m + c;
          // The chains have no other use, so without this the compiler could delete the whole
          // loop.
          benchmark::DoNotOptimize(a);
        };
        par::for_ranges(w, 64, 1, body);
      }
    };
    return Call{};
  });
}

// The constant exists for the side effects of its initializer, which registers everything during
// static initialization, before main runs.
const bool registered = [] {
  bench::speedup_table(table);
  ceiling_row();
  complex_rows();
  per_name_rows();
  grid_rows();
  distribution_rows();
  // The thresholds quoted here are plain text, so a change to a kernel's threshold has to be
  // carried over by hand.
  bench::note(table,
              "Each worker count is the most a call may use (CIRJUMP_NUM_THREADS in MATLAB and "
              "Octave, workers= in Python), the calling thread included; kernel: the same call "
              "with 1 (the default, no thread started). Speed-up: the 1-worker time over that "
              "column's time; efficiency: speed-up over the worker count. Work too small to "
              "repay a thread's start (under 512 elements a worker for the complex transforms, "
              "4096 name-by-time cells for the per-name ones, 4096 points for gridded_cf_c, "
              "65536 for grid_poly3_c2, 16384 name-nodes for mixed_default_pmf3) stays on the "
              "calling thread, whatever is allowed. The machine is shared with other work, so "
              "the higher counts are the least steady figures.");
  return true;
}();

}  // namespace
