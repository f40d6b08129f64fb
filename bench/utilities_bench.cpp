// The sorted-vector and grid utilities at 10^3 and 10^6 elements, beside the time to
// read their inputs and write their outputs once: a memcpy moving the same number of
// bytes (half the input plus output bytes copied, so that as many bytes are read and
// written in all as the kernel must at least read and write).
#include <algorithm>
#include <cstring>

#include "bench/bench.h"
#include "transforms/gridded_cf.h"
#include "utilities/active_bounds.h"
#include "utilities/density_tidy.h"
#include "utilities/grid_bin_index.h"
#include "utilities/grid_poly3.h"
#include "utilities/ordered_find.h"
#include "utilities/ordered_merge.h"
#include "utilities/preceding_index.h"
#include "utilities/ranks_in_sample.h"
#include "utilities/running_peak.h"

namespace {

// A given seed reproduces the same vector, so a kernel sees the same data whenever its body is run
// again.
std::vector<double> sorted(std::size_t n, double lo, double hi, std::uint64_t seed) {
  auto v = bench::uniform(n, lo, hi, seed);
  std::sort(v.begin(), v.end());
  return v;
}

// Sorted queries of which about half are within 1e-10 of a reference value.
std::vector<double> near_some(const std::vector<double>& ref, std::uint64_t seed) {
  auto v = bench::uniform(ref.size(), 0.0, 1.0, seed);
  // Even positions become a reference value plus 5e-11, inside the 1e-10 tolerance; odd positions
  // keep their random draw. With 1000 references, 500 queries are near matches by construction.
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = (i % 2 == 0) ? ref[i] + 5e-11 : v[i];
  // The random draws at odd positions break the ascending order, so it is restored before the
  // vector serves as a query input.
  std::sort(v.begin(), v.end());
  return v;
}

void memcpy_floor(benchmark::State& s, std::size_t bytes) {
  // Rounds up so that an odd byte count is not undercounted: 7 bytes give a copy of 4, which reads
  // 4 and writes 4.
  const std::size_t half = (bytes + 1) / 2;
  // Both buffers are filled here, outside the timed loop, so the first touch of their pages is not
  // measured.
  std::vector<char> src(half, 1), dst(half);
  for (auto _ : s) {
    std::memcpy(dst.data(), src.data(), half);
    // Compiler barrier that forces pending writes out to memory after each pass, since no code
    // here reads dst.
    benchmark::ClobberMemory();
  }
}

// One row: the kernel's body and the bytes it must read and write at least.
void row(const std::string& name, std::size_t n, std::size_t bytes,
         std::function<void(benchmark::State&)> kernel) {
  // Both entries share this label and the same element count, so the kernel's time per element
  // stands directly beside its floor.
  const std::string r = name + ", " + bench::size_label(n) + " elements";
  bench::add("Utilities", r, "kernel", "element", double(n), std::move(kernel));
  bench::add("Utilities", r, "memcpy floor", "element", double(n),
             [bytes](benchmark::State& s) { memcpy_floor(s, bytes); });
}

// Registers the utility rows for one n. The bodies capture by value because n, nb and h are locals
// that end with this call, and they build their inputs before the timed loop.
void register_size(std::size_t n) {
  // Grid utilities: n grid points over n / 10 breaks (curves have many fewer pieces
  // than evaluation points); the grid runs up to just below the last break.
  const std::size_t nb = std::max<std::size_t>(n / 10, 2);
  // Step of 1 / n, 0.001 at n = 1000, where nb is 100. The minimum of 2 breaks above leaves at
  // least one piece between them.
  const double h = 1.0 / double(n);
  // Floor: nb breaks read as doubles and n 32-bit indices written, 800 + 4000 = 4800 bytes at n =
  // 1000.
  row("grid_bin_index_c2", n, 8 * nb + 4 * n, [=](benchmark::State& s) {
    const auto b = sorted(nb, 0.0, 1.0, 41);
    std::vector<std::int32_t> idx(n);
    for (auto _ : s) {
      grid_bin_index(idx.data(), &h, b.data(), std::int32_t(n), std::uint32_t(nb));
      benchmark::ClobberMemory();
    }
  });
  // Each break counts 40 bytes, its own 8 and the 32 of four coefficients; idx is an intermediate
  // and is left out. At n = 1000 that is 4000 + 8000 = 12000 bytes.
  row("grid_poly3_c2 (bin pass and evaluation)", n, 40 * nb + 8 * n, [=](benchmark::State& s) {
    auto b = sorted(nb, 0.0, 1.0, 42);
    // The largest random draw could fall below the last grid points. Moving it to 2.0 puts the
    // final break beyond the grid and keeps the vector ascending.
    b.back() = 2.0;
    // nb breaks bound nb - 1 pieces of four coefficients: 396 values for 100 breaks.
    const auto coefs = bench::uniform(4 * (nb - 1), -1.0, 1.0, 43);
    std::vector<std::int32_t> idx(n);
    std::vector<double> v(n);
    for (auto _ : s) {
      grid_poly3_curve(&h, v.data(), b.data(), coefs.data(), idx.data(), std::int32_t(n),
                       std::int32_t(nb), 1);
      benchmark::ClobberMemory();
    }
  });
  // Reads two vectors of n doubles and writes two, found and pos.
  row("ordered_find_c", n, 16 * n + 16 * n, [=](benchmark::State& s) {
    const auto b = sorted(n, 0.0, 1.0, 44);
    const auto a = near_some(b, 45);
    std::vector<double> found(n), pos(n);
    for (auto _ : s) {
      ordered_find(found.data(), pos.data(), a.data(), b.data(), double(n), double(n));
      benchmark::ClobberMemory();
    }
  });
  // The output is estimated at 1.5 n values, since about half the queries nearly coincide with a
  // reference: at n = 1000, 16000 bytes in and 12000 out.
  row("ordered_merge_c (merge and copy out)", n, 16 * n + 8 * (2 * n - n / 2),
      [=](benchmark::State& s) {
        const auto b = sorted(n, 0.0, 1.0, 46);
        const auto a = near_some(b, 47);
        // Room for 2 n values, the length of the result if no query coincides with a reference.
        std::vector<double> merged(2 * n), out(2 * n);
        std::uint32_t k = 0;
        for (auto _ : s) {
          ordered_merge(merged.data(), &k, a.data(), b.data(), std::uint32_t(n),
                        std::uint32_t(n));
          // Copies only the k values of the merged result, so the cost of this step follows the
          // actual output length and not the capacity.
          std::memcpy(out.data(), merged.data(), k * sizeof(double));
          benchmark::ClobberMemory();
        }
      });
  row("preceding_index_c", n, 24 * n, [=](benchmark::State& s) {
    const auto ref = sorted(n, 0.0, 1.0, 48);
    const auto q = sorted(n, 0.0, 1.0, 49);
    std::vector<double> pos(n);
    for (auto _ : s) {
      preceding_index(pos.data(), ref.data(), q.data(), std::uint32_t(n), std::uint32_t(n));
      benchmark::ClobberMemory();
    }
  });
  // Both registered sizes divide exactly, so n / rows loses no elements: 1000 is taken as 10 by
  // 100, and 1000000 as 1000 by 1000.
  const std::size_t rows = n >= 1000000 ? 1000 : 10;
  row("running_peak_c (" + std::to_string(rows) + " rows)", n, 16 * n,
      [=](benchmark::State& s) {
        const auto x = bench::uniform(n, 0.0, 1.0, 50);
        std::vector<double> peak(n);
        for (auto _ : s) {
          running_peak(x.data(), peak.data(), std::uint32_t(rows), std::uint32_t(n / rows));
          benchmark::ClobberMemory();
        }
      });
  row("active_bounds_c (interval in the middle half)", n, 8 * n / 2, [=](benchmark::State& s) {
    const auto x = sorted(n, 0.0, 1.0, 51);
    const double lo = 0.25, hi = 0.75;
    for (auto _ : s) {
      double first = 0.0, last = 0.0;
      active_bounds(x.data(), &lo, &hi, &first, &last, std::uint32_t(n));
      // The two results are plain locals, so they are marked as used to keep the compiler from
      // discarding the search.
      benchmark::DoNotOptimize(first);
      benchmark::DoNotOptimize(last);
    }
  });
  // Floor: sample and queries read, ranks written, three vectors of n doubles.
  row("rank_positions", n, 24 * n, [=](benchmark::State& s) {
    const auto sample = sorted(n, 0.0, 1.0, 52);
    const auto q = sorted(n, 0.0, 1.0, 53);
    std::vector<double> ranks(n);
    for (auto _ : s) {
      ranks_in_sample(sample.data(), q.data(), ranks.data(), double(n), double(n));
      benchmark::ClobberMemory();
    }
  });
  row("density_tidy_c (copy and tidy)", n, 16 * n, [=](benchmark::State& s) {
    auto d = bench::uniform(n, -0.1, 1.0, 54);
    // Adds a bump of height 4 centred at 0.4 to the noise. Far from it the bump is nearly zero
    // (about 0.001 at i = 0), so some values there stay negative.
    for (std::size_t i = 0; i < n; ++i)
      d[i] += 4.0 * std::exp(-50.0 * (double(i) / n - 0.4) * (double(i) / n - 0.4));
    const double step = 1.0 / double(n);
    std::vector<double> y(n);
    for (auto _ : s) {
      // density_tidy works on y in place, so each pass starts from a fresh copy of d; otherwise
      // later passes would measure data already tidied.
      std::memcpy(y.data(), d.data(), n * sizeof(double));
      density_tidy(y.data(), &step, std::uint32_t(n));
      benchmark::ClobberMemory();
    }
  });
}

// gridded_cf_c: two bin passes, two evaluations and one exp, cos and sin per point.
void register_gridded() {
  for (std::size_t n : {std::size_t(10000), std::size_t(1000000)}) {
    const std::size_t nb = n / 10;
    const double h = 1.0 / double(n);
    // Two piecewise curves with their own breaks and coefficients. The fixed seeds give the kernel
    // entry and the floor entry the same curves.
    struct Curves {
      std::vector<double> br, cr, bi, ci;
      Curves(std::size_t nb)
          : br(sorted(nb, 0.0, 1.0, 61)), cr(bench::uniform(4 * (nb - 1), -0.1, 0.1, 62)),
            bi(sorted(nb, 0.0, 1.0, 63)), ci(bench::uniform(4 * (nb - 1), -3.0, 3.0, 64)) {
        // As in the grid_poly3 row, the last breaks move past the grid.
        br.back() = 2.0;
        bi.back() = 2.0;
      }
    };
    // The gateway's whole call on one thread.
    auto body = [=](double* zr, double* zi, const Curves& c, std::int32_t* pieces,
                    double* values, bool traced) {
      (traced ? libm_trace::kernel("gridded_cf", &gridded_cf) : &gridded_cf)(
          zr, zi, 1, &h, c.br.data(), c.cr.data(), c.bi.data(), c.ci.data(), std::int32_t(n),
          std::uint32_t(nb), values, pieces, 1);
    };
    const std::string r = "gridded_cf_c, " + bench::size_label(n) + " grid points";
    bench::add("Transforms", r, "kernel", "element", double(n), [=](benchmark::State& s) {
      const Curves c(nb);
      std::vector<double> zr(n), zi(n), values(gridded_cf_scratch(std::int32_t(n)));
      std::vector<std::int32_t> pieces(gridded_cf_scratch(std::int32_t(n)));
      for (auto _ : s) {
        body(zr.data(), zi.data(), c, pieces.data(), values.data(), false);
        benchmark::ClobberMemory();
      }
    });
    bench::add("Transforms", r, "C-library floor", "element", double(n),
               [=](benchmark::State& s) {
                 const Curves c(nb);
                 std::vector<double> zr(n), zi(n), values(gridded_cf_scratch(std::int32_t(n)));
                 std::vector<std::int32_t> pieces(gridded_cf_scratch(std::int32_t(n)));
                 // One traced call, made before timing starts, records the C-library calls; the
                 // loop then replays only those, without the kernel's other work.
                 const auto trace = bench::trace_of(
                     [&] { body(zr.data(), zi.data(), c, pieces.data(), values.data(), true); });
                 for (auto _ : s) bench::libm_floor(*trace);
                 // Calls per grid point: 30000 recorded calls over 10000 points would show as 3.
                 s.counters["libm_calls_per_unit"] = double(trace->calls()) / double(n);
               });
  }
}

// Initialising this constant runs the registrations during static initialisation, before main; the
// returned 0 only gives it a value.
const int registered = [] {
  register_gridded();
  register_size(1000);
  register_size(1000000);
  bench::note("Utilities",
              "memcpy floor: one memcpy of half the bytes the kernel must at least read and "
              "write (its inputs, its outputs), so that the same number of bytes is read and "
              "written. Sorted inputs are uniform random; about half the queries of the "
              "membership and merge passes lie within 1e-10 of a reference value. "
              "active_bounds_c reads only the ends up to lo and down to hi (a quarter of the "
              "vector each), so its floor counts half the vector.");
  return 0;
}();

}  // namespace
