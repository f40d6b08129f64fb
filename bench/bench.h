// Registration of benchmarks into result tables. Each benchmark is one cell: a row (a
// kernel at one size) and a column (the kernel itself, or one of its floors). The results
// writer pairs the cells of a row and reports every column as a ratio to the kernel.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/libm_trace.h"

namespace bench {

// Adds one cell. units is the number of work units one iteration performs (elements,
// name-by-grid-point pairs, ...), unit their name for the table.
void add(const std::string& table, const std::string& row, const std::string& column,
         const std::string& unit, double units, std::function<void(benchmark::State&)> body);

// Marks a table whose columns are worker counts ("N workers", the kernel column being 1):
// each is reported as its speed-up over the kernel column and that over N.
void speedup_table(const std::string& table);

// A note printed under a table (what the floor of each column is).
void note(const std::string& table, const std::string& text);

// Fixed-seed uniform doubles in [lo, hi).
inline std::vector<double> uniform(std::size_t n, double lo, double hi, std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> d(lo, hi);
  std::vector<double> v(n);
  for (auto& x : v) x = d(gen);
  return v;
}

// Per-name jump-CIR parameters of the size of default intensities, u = -1 and nearby
// (survival-type curves): the draws every per-name table starts from.
struct NameParams {
  std::vector<double> x0, kappa, theta, sigma, l, mu, u;
  explicit NameParams(std::size_t n)
      : x0(uniform(n, 0.005, 0.05, 21)),
        kappa(uniform(n, 0.1, 1.0, 22)),
        theta(uniform(n, 0.01, 0.05, 23)),
        sigma(uniform(n, 0.05, 0.2, 24)),
        l(uniform(n, 0.0, 0.3, 25)),
        mu(uniform(n, 0.0, 0.03, 26)),
        u(uniform(n, -2.0, -0.5, 28)) {}
};

// "10^4" for 10000 and so on; other sizes as they stand.
std::string size_label(std::size_t n);

// The C math library calls of a trace, each on its recorded argument, and nothing else.
// Sine and cosine are called separately, as the definitions name them.
void libm_floor(const libm_trace::Trace& t);

// The C math library calls that run(), one call of a traced kernel, makes.
template <class Run>
std::unique_ptr<libm_trace::Trace> trace_of(Run&& run) {
  auto trace = std::make_unique<libm_trace::Trace>();
  libm_trace_into(trace.get());
  run();
  libm_trace_into(nullptr);
  return trace;
}

// The same calls, each argument made to depend on the previous result without changing
// its value: the cost of the calls when each must wait for the one before, as they do
// inside a kernel that is one chain of dependent steps.
void libm_floor_chained(const libm_trace::Trace& t);

}  // namespace bench
