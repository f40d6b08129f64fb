// The complex-argument transforms per element, beside the C math library calls their
// definition makes on the same arguments.
#include <memory>

#include "bench/bench.h"
#include "transforms/cirjump_cf.h"

namespace {

using Kernel = decltype(&cirjump_cf_c);

// Parameters of the size of a default intensity; arguments along a damped Fourier
// inversion contour.
struct Params {
  double x0 = 0.02, kappa = 0.5, theta = 0.03, sigma = 0.12, l = 0.2, mu = 0.015, T = 5.0;
};

struct Args {
  std::vector<double> re, im;
  explicit Args(std::size_t n) : re(bench::uniform(n, -2.0, 0.0, 11)), im(bench::uniform(n, -100.0, 100.0, 12)) {}
};

// The gateway's loop: the kernel per element outside the near-origin band.
void run(Kernel k, const Args& a, const Params& p, double origin_re, double* out_re, double* out_im) {
  const std::size_t n = a.re.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (cirjump_near_origin(a.re[i], a.im[i])) {
      out_re[i] = origin_re;
      out_im[i] = 0.0;
    } else {
      k(&out_re[i], &out_im[i], &a.re[i], &a.im[i], &p.x0, &p.kappa, &p.theta, &p.sigma, &p.l,
        &p.mu, &p.T);
    }
  }
}

void register_complex_transform(const char* name, Kernel kernel, double origin_re) {
  for (std::size_t n : {std::size_t(10000), std::size_t(1000000)}) {
    const std::string row = std::string(name) + ", " + bench::size_label(n) + " arguments";
    bench::add("Transforms", row, "kernel", "element", double(n), [=](benchmark::State& s) {
      const Args a(n);
      const Params p;
      std::vector<double> re(n), im(n);
      for (auto _ : s) {
        run(kernel, a, p, origin_re, re.data(), im.data());
        benchmark::ClobberMemory();
      }
    });
    bench::add("Transforms", row, "C-library floor", "element", double(n),
               [=](benchmark::State& s) {
                 const Args a(n);
                 const Params p;
                 std::vector<double> re(n), im(n);
                 auto trace = std::make_unique<libm_trace::Trace>();
                 libm_trace_into(trace.get());
                 run(libm_trace::kernel(name, kernel), a, p, origin_re, re.data(), im.data());
                 libm_trace_into(nullptr);
                 for (auto _ : s) bench::libm_floor(*trace);
                 s.counters["libm_calls_per_unit"] = double(trace->calls()) / double(n);
               });
    bench::add("Transforms", row, "same calls, chained", "element", double(n),
               [=](benchmark::State& s) {
                 const Args a(n);
                 const Params p;
                 std::vector<double> re(n), im(n);
                 auto trace = std::make_unique<libm_trace::Trace>();
                 libm_trace_into(trace.get());
                 run(libm_trace::kernel(name, kernel), a, p, origin_re, re.data(), im.data());
                 libm_trace_into(nullptr);
                 for (auto _ : s) bench::libm_floor_chained(*trace);
               });
  }
}

const int registered = [] {
  register_complex_transform("cirjump_cf_c", cirjump_cf_c, 1.0);
  register_complex_transform("cirjump_logcf_c", cirjump_logcf_c, 0.0);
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
