// The complex-argument transforms per element, beside the C math library calls their
// definition makes on the same arguments.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "transforms/cirjump_cf.h"
#include "transforms/cirjump_cf_vector.h"
#include "transforms/cirjump_timed.h"
#include "transforms/quarter_grid.h"

namespace {

using Kernel = decltype(&cirjump_cf);

// Parameters of the size of a default intensity; arguments along a damped Fourier
// inversion contour.
struct Params {
  // Each member has an initializer, which is what allows a const Params to be declared without
  // one. The values equal those of the complex rows in the worker-thread benchmark.
  double x0 = 0.02, kappa = 0.5, theta = 0.03, sigma = 0.12, l = 0.2, mu = 0.015, T = 5.0;
};

// The fixed seeds let the kernel benchmark and the traced run build their own Args and still work
// on the same arguments.
struct Args {
  std::vector<double> re, im;
  explicit Args(std::size_t n) : re(bench::uniform(n, -2.0, 0.0, 11)), im(bench::uniform(n, -100.0, 100.0, 12)) {}
};

// The kernel per element outside the near-origin band (what the traced floors record).
void run(Kernel k, const Args& a, const Params& p, double origin_re, double* out_re, double* out_im) {
  const std::size_t n = a.re.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Elements in the band get the transform's value at the origin and make no kernel call, so
    // they add nothing to a trace.
    if (cirjump_near_origin(a.re[i], a.im[i])) {
      out_re[i] = origin_re;
      out_im[i] = 0.0;
    } else {
      k(&out_re[i], &out_im[i], &a.re[i], &a.im[i], &p.x0, &p.kappa, &p.theta, &p.sigma, &p.l,
        &p.mu, &p.T);
    }
  }
}

using VectorLoop = decltype(&cirjump_cf_vector);

// The gateways' own loop on one thread: the guard's quick test in blocks, then the kernel's
// element step per element outside the near-origin band.
void run_vector(VectorLoop loop, const Args& a, const Params& p, double* out_re, double* out_im) {
  // The final 1 is the worker count, which keeps the loop on the calling thread.
  loop({out_re, 1}, {out_im, 1}, {a.re.data(), 1}, {a.im.data(), 1}, &p.x0, &p.kappa, &p.theta,
       &p.sigma, &p.l, &p.mu, &p.T, std::uint32_t(a.re.size()), Accuracy::defined, 1);
}

// The C-library floor and the same calls chained, over the calls traced() records.
void add_floors(const std::string& row, const char* unit, double units,
                std::function<std::unique_ptr<libm_trace::Trace>()> traced) {
  bench::add("Transforms", row, "C-library floor", unit, units, [=](benchmark::State& s) {
    // Recording happens once, before timing starts, so the loop replays stored arguments and does
    // not run the kernel.
    const auto trace = traced();
    for (auto _ : s) bench::libm_floor(*trace);
    // Total recorded calls over units: 50000 calls for 10000 elements would report 5.
    s.counters["libm_calls_per_unit"] = double(trace->calls()) / units;
  });
  // This replays the same recorded calls as the floor, but makes each wait for the one before, so
  // the two columns bracket the calls' throughput and latency.
  bench::add("Transforms", row, "same calls, chained", unit, units, [=](benchmark::State& s) {
    const auto trace = traced();
    for (auto _ : s) bench::libm_floor_chained(*trace);
  });
}

// The timed column runs loop, while the floors trace kernel element by element through run(). The
// string kernel_name must be a key in traced_kernels, because a failed lookup returns a null
// pointer that run() would call.
void register_complex_transform(const char* name, const char* kernel_name, Kernel kernel,
                                VectorLoop loop, double origin_re) {
  for (std::size_t n : {std::size_t(10000), std::size_t(1000000)}) {
    const std::string row = std::string(name) + ", " + bench::size_label(n) + " arguments";
    bench::add("Transforms", row, "kernel", "element", double(n), [=](benchmark::State& s) {
      const Args a(n);
      const Params p;
      std::vector<double> re(n), im(n);
      for (auto _ : s) {
        run_vector(loop, a, p, re.data(), im.data());
        benchmark::ClobberMemory();
      }
    });
    add_floors(row, "element", double(n), [=] {
      const Args a(n);
      const Params p;
      std::vector<double> re(n), im(n);
      return bench::trace_of(
          [&] {
            // The second argument of libm_trace::kernel supplies just the function type; its value
            // is ignored and the address comes from the lookup by name.
            run(libm_trace::kernel(kernel_name, kernel), a, p, origin_re, re.data(), im.data());
          });
    });
  }
}

// A portfolio of names with maturities from one to ten years.
struct Names : bench::NameParams {
  std::size_t m;
  std::vector<double> T, times;
  // Mutable because the kernel writes its grid starts here while the benchmarks hold Names as
  // const. One object therefore must not serve two calls at once.
  mutable std::vector<double> grid_start;  // the call's scratch
  std::int32_t ncols = 0;
  explicit Names(std::size_t n)
      : NameParams(n), m(n), T(bench::uniform(n, 1.0, 10.0, 27)), grid_start(n) {
    // The column count is derived from the maturities in T, so it has to be known before times can
    // be sized at n * ncols.
    cirjump_quarter_count(T.data(), std::uint32_t(n), &ncols);
    times = bench::uniform(n * std::size_t(ncols), 0.0, 10.0, 29);
  }
  double points() const { return double(m) * double(ncols); }
};

// The gateway's whole call on one thread: the grid starts, then the names' grids.
void quarterly_with(decltype(&cirjump_quarterly_grid) run, const Names& a, double* out) {
  // Here run is the function pointer parameter, which hides the free function of the same name.
  // Sharing this argument list makes the timed and the traced call identical apart from the
  // address.
  run(a.x0.data(), a.kappa.data(), a.theta.data(), a.sigma.data(), a.l.data(), a.mu.data(),
      a.T.data(), a.u.data(), out, std::uint32_t(a.m), a.ncols, a.grid_start.data(),
      Accuracy::defined, 1);
}
void quarterly(const Names& a, double* out) { quarterly_with(&cirjump_quarterly_grid, a, out); }
void quarterly_traced(const Names& a, double* out) {
  quarterly_with(libm_trace::kernel("cirjump_quarterly_grid", &cirjump_quarterly_grid), a, out);
}
void timed(const Names& a, double* out) {
  // Passes ncols from the quarterly grid, so both grid transforms are measured on the same number
  // of cells, though the times here are random draws.
  cirjump_timed(a.x0.data(), a.times.data(), a.kappa.data(), a.theta.data(), a.sigma.data(),
                a.l.data(), a.mu.data(), out, a.u.data(), std::int32_t(a.m), a.ncols,
      Accuracy::defined);
}
void timed_traced(const Names& a, double* out) {
  // The arguments must stay the same as in timed(), or the floor would be recorded from a
  // different call than the one measured.
  libm_trace::kernel("cirjump_timed", &cirjump_timed)(
      a.x0.data(), a.times.data(), a.kappa.data(), a.theta.data(), a.sigma.data(), a.l.data(),
      a.mu.data(), out, a.u.data(), std::int32_t(a.m), a.ncols,
      Accuracy::defined);
}

using GridRun = void (*)(const Names&, double*);

void register_grid_transform(const char* name, GridRun kernel, GridRun traced) {
  for (std::size_t m : {std::size_t(125), std::size_t(1000)}) {
    // Built at registration just to learn ncols, which the row's label and unit count need. The
    // benchmarks construct their own Names from the same m and so arrive at the same shape.
    const Names probe(m);
    const std::string row = std::string(name) + ", " + std::to_string(m) + " names x " +
                            std::to_string(probe.ncols) + " times";
    const double units = probe.points();
    bench::add("Transforms", row, "kernel", "name x time", units, [=](benchmark::State& s) {
      const Names a(m);
      // units is m * ncols held as a double, a whole number small enough to convert back exactly,
      // so out has one slot per cell.
      std::vector<double> out(static_cast<std::size_t>(units));
      for (auto _ : s) {
        kernel(a, out.data());
        benchmark::ClobberMemory();
      }
    });
    add_floors(row, "name x time", units, [=] {
      const Names a(m);
      std::vector<double> out(static_cast<std::size_t>(units));
      // The trace keeps the recorded arguments, so the inputs and outputs built here can be freed
      // before the floors are timed.
      return bench::trace_of([&] { traced(a, out.data()); });
    });
  }
}

// Initializing this constant registers all rows before main runs; the value itself is not needed.
const int registered = [] {
  register_grid_transform("cirjump_quarterly_c", quarterly, quarterly_traced);
  register_grid_transform("cirjump_timed_c", timed, timed_traced);
  // The last argument is the real part at the origin: 1 for the transform, since exp(0) = 1, and 0
  // for its logarithm below.
  register_complex_transform("cirjump_cf_c", "cirjump_cf", cirjump_cf, cirjump_cf_vector, 1.0);
  register_complex_transform("cirjump_logcf_c", "cirjump_logcf", cirjump_logcf,
                             cirjump_logcf_vector, 0.0);
  bench::note("Transforms",
              "C-library floor: every call of the C math library that the kernel's definition "
              "makes (sqrt, exp, log, acos, sin, cos, floor, ceil), on the very arguments the "
              "kernel passes (recorded from a traced build of the same source), one tight "
              "loop per function, and nothing else. Sine and cosine of one argument count "
              "as two calls there; the compiler pairs them into one sincos call in the "
              "kernel, which is bit-identical in glibc. Same calls, chained: the same calls, each "
              "argument made to wait for the previous call's result (without changing it), "
              "as inside the kernel, whose every step needs the one before.");
  return 0;
}();

}  // namespace
