// Runs every registered benchmark and writes the result tables as markdown.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench.h"

namespace bench {
namespace {

// The units belong to the whole row, so the per-unit figures of all its columns share one divisor.
struct Row {
  std::string table, name, unit;
  double units = 1;
  std::vector<std::string> columns;  // in registration order, "kernel" first
  // A column gets a key here once it has been timed. A benchmark that was filtered out or failed
  // leaves none, and write_markdown then prints a dash.
  std::map<std::string, double> ns;  // per iteration
};

// Registrations fill this before the run, Collector adds times during it and write_markdown reads
// it afterwards. row_index stores positions, not pointers, because rows may move its elements as
// it grows.
struct Registry {
  std::vector<std::string> tables;
  std::map<std::string, std::vector<std::string>> notes;
  std::vector<std::string> speedup;
  std::vector<Row> rows;
  std::map<std::string, std::size_t> row_index;  // table + '\t' + row

  // The function-local static is built on first use, so initialisers of globals in other source
  // files can register benchmarks whatever order those files are initialised in.
  static Registry& get() {
    static Registry r;
    return r;
  }
};

// The tab keeps pairs apart: without it table "a" with row "bc" and table "ab" with row "c" would
// share a key.
std::string key(const std::string& table, const std::string& row) { return table + '\t' + row; }

class Collector : public benchmark::ConsoleReporter {
 public:
  Collector() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    auto& reg = Registry::get();
    for (const Run& run : runs) {
      // Means and other aggregates of repetitions arrive as runs too; they are passed over so that
      // the table holds measured times.
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const std::string& full = run.run_name.function_name;
      // Undoes the joining done in add(). In "Distributions :: banded_default_pmf, 125 names ::
      // kernel" the first separator is at 13, so the row starts at 17, and the column follows the
      // last separator. A name with fewer than two separators is skipped.
      const auto a = full.find(" :: "), b = full.rfind(" :: ");
      if (a == std::string::npos || a == b) continue;
      const std::string table = full.substr(0, a);
      const std::string row = full.substr(a + 4, b - a - 4);
      const std::string column = full.substr(b + 4);
      auto it = reg.row_index.find(key(table, row));
      if (it == reg.row_index.end()) continue;
      // The accumulated time is in seconds over all iterations, whatever display unit the
      // benchmark was registered with.
      const double seconds = run.real_accumulated_time / double(run.iterations);
      // With repetitions, the fastest: the least disturbed by whatever else runs.
      auto& ns = reg.rows[it->second].ns;
      auto c = ns.find(column);
      if (c == ns.end() || seconds * 1e9 < c->second) ns[column] = seconds * 1e9;
    }
  }
};

// Keeps about three significant digits: 123.4 gives "123", 12.34 gives "12.3", 1.234 gives "1.23"
// and 0.01234 gives "0.0123".
std::string fmt(double x) {
  char buf[64];
  if (x >= 100)
    std::snprintf(buf, sizeof buf, "%.0f", x);
  else if (x >= 10)
    std::snprintf(buf, sizeof buf, "%.1f", x);
  else if (x >= 0.1)
    std::snprintf(buf, sizeof buf, "%.2f", x);
  else
    std::snprintf(buf, sizeof buf, "%.3g", x);
  return buf;
}

void write_markdown(std::ostream& out) {
  auto& reg = Registry::get();
  out << "# Benchmark results\n\n"
         "Written by `bash scripts/bench.sh`. Times are wall-clock nanoseconds per work unit "
         "(the unit column); each ratio is the kernel's time over that column's time, so "
         "1.00 means the kernel runs at its floor and a ratio below 1 means it is faster.\n";
  for (const auto& table : reg.tables) {
    std::vector<const Row*> rows;
    std::vector<std::string> columns;
    for (const auto& r : reg.rows)
      if (r.table == table) {
        rows.push_back(&r);
        // Rows need not have the same columns, so the table takes their union in order of first
        // appearance. The kernel is left out because it has a fixed column of its own.
        for (const auto& c : r.columns)
          if (c != "kernel" && std::find(columns.begin(), columns.end(), c) == columns.end())
            columns.push_back(c);
      }
    const bool speedup =
        std::find(reg.speedup.begin(), reg.speedup.end(), table) != reg.speedup.end();
    out << "\n## " << table << "\n\n| Kernel | Unit | kernel ns/unit |";
    for (const auto& c : columns)
      if (speedup)
        out << ' ' << c << " ns/unit | speed-up | efficiency |";
      else
        out << ' ' << c << " ns/unit | kernel / " << c << " |";
    out << "\n|---|---|---:|";
    // The separator line must have as many cells as the heading: three for each column of a
    // speed-up table, two otherwise.
    for (std::size_t i = 0; i < columns.size(); ++i) out << (speedup ? "---:|---:|---:|" : "---:|---:|");
    out << '\n';
    for (const Row* r : rows) {
      auto k = r->ns.find("kernel");
      out << "| " << r->name << " | " << r->unit << " | "
          << (k != r->ns.end() ? fmt(k->second / r->units) : "–") << " |";
      for (const auto& c : columns) {
        auto f = r->ns.find(c);
        // A missing cell still fills its full number of table cells, or the later columns of the
        // row would shift left.
        if (f == r->ns.end()) {
          out << (speedup ? " – | – | – |" : " – | – |");
          continue;
        }
        // The ratio can use times per iteration because both cells share the row's units, which
        // cancel: a kernel at 300 ns over a floor at 240 ns gives 1.25.
        out << ' ' << fmt(f->second / r->units) << " | "
            << (k != r->ns.end() ? fmt(k->second / f->second) : "–") << " |";
        if (speedup) {
          // The column's worker count leads its name.
          const double workers = std::atof(c.c_str());
          char pct[16];
          std::snprintf(pct, sizeof pct, "%.0f %%", 100.0 * k->second / f->second / workers);
          out << ' ' << (k != r->ns.end() && workers > 0 ? pct : "–") << " |";
        }
      }
      out << '\n';
    }
    for (const auto& n : reg.notes[table]) out << '\n' << n << '\n';
  }
}

}  // namespace

void add(const std::string& table, const std::string& row, const std::string& column,
         const std::string& unit, double units, std::function<void(benchmark::State&)> body) {
  auto& reg = Registry::get();
  if (std::find(reg.tables.begin(), reg.tables.end(), table) == reg.tables.end())
    reg.tables.push_back(table);
  auto it = reg.row_index.find(key(table, row));
  // The first cell of a row fixes its unit and units; later calls for the same row just append a
  // column.
  if (it == reg.row_index.end()) {
    it = reg.row_index.emplace(key(table, row), reg.rows.size()).first;
    reg.rows.push_back(Row{table, row, unit, units, {}, {}});
  }
  reg.rows[it->second].columns.push_back(column);
  benchmark::RegisterBenchmark((table + " :: " + row + " :: " + column).c_str(),
                               [body](benchmark::State& s) { body(s); })
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
}

void speedup_table(const std::string& table) { Registry::get().speedup.push_back(table); }

void note(const std::string& table, const std::string& text) {
  Registry::get().notes[table].push_back(text);
}

// 10000 strips to m = 1 with p = 4 and gives "10^4"; 20000 stops at m = 2 and 100 has p = 2, so
// both print in full. Zero skips the loop and prints "0".
std::string size_label(std::size_t n) {
  std::size_t p = 0, m = n;
  while (m >= 10 && m % 10 == 0) m /= 10, ++p;
  if (m == 1 && p >= 3) return "10^" + std::to_string(p);
  return std::to_string(n);
}

void libm_floor(const libm_trace::Trace& t) {
  using namespace libm_trace;
  for (double x : t.args[SQRT]) benchmark::DoNotOptimize(std::sqrt(x));
  for (double x : t.args[EXP]) benchmark::DoNotOptimize(std::exp(x));
  for (double x : t.args[LOG]) benchmark::DoNotOptimize(std::log(x));
  for (double x : t.args[ACOS]) benchmark::DoNotOptimize(std::acos(x));
  for (double x : t.args[SIN]) benchmark::DoNotOptimize(std::sin(x));
  for (double x : t.args[COS]) benchmark::DoNotOptimize(std::cos(x));
  for (double x : t.args[FLOOR]) benchmark::DoNotOptimize(std::floor(x));
  for (double x : t.args[CEIL]) benchmark::DoNotOptimize(std::ceil(x));
}

namespace {
// Volatile, so the compiler can't assume the value is zero, fold the AND away and with it remove
// the dependency chain() is built on.
volatile double zero_bits = 0.0;

// Returns x unchanged, but not before y is known: x | (y & 0) in the vector unit.
template <double (*F)(double)>
void chain(const std::vector<double>& args) {
  const __m128d mask = _mm_set_sd(zero_bits);
  __m128d y = _mm_setzero_pd();
  // OR with zero bits keeps every bit of x, including the sign of -0.0, yet the processor can't
  // form the argument until the previous y is ready.
  for (double x : args) {
    const __m128d a = _mm_or_pd(_mm_set_sd(x), _mm_and_pd(y, mask));
    y = _mm_set_sd(F(_mm_cvtsd_f64(a)));
  }
  benchmark::DoNotOptimize(y);
}
// The std functions are overloaded, while chain needs a single function of type double(double) as
// its template argument.
double sqrt_(double x) { return std::sqrt(x); }
double exp_(double x) { return std::exp(x); }
double log_(double x) { return std::log(x); }
double acos_(double x) { return std::acos(x); }
double sin_(double x) { return std::sin(x); }
double cos_(double x) { return std::cos(x); }
double floor_(double x) { return std::floor(x); }
double ceil_(double x) { return std::ceil(x); }
}  // namespace

// Calls are linked within one function's list; each chain starts afresh from y = 0.
void libm_floor_chained(const libm_trace::Trace& t) {
  using namespace libm_trace;
  chain<sqrt_>(t.args[SQRT]);
  chain<exp_>(t.args[EXP]);
  chain<log_>(t.args[LOG]);
  chain<acos_>(t.args[ACOS]);
  chain<sin_>(t.args[SIN]);
  chain<cos_>(t.args[COS]);
  chain<floor_>(t.args[FLOOR]);
  chain<ceil_>(t.args[CEIL]);
}

}  // namespace bench

int main(int argc, char** argv) {
  std::string results;
  // Our own option must be removed before the library parses the arguments, as
  // ReportUnrecognizedArguments would reject it and end the program.
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--results=", 10) == 0) {
      results = argv[i] + 10;
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::Collector collector;
  // Fills the registry through Collector::ReportRuns, so the tables can be written only after this
  // returns.
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  if (!results.empty()) {
    std::ofstream out(results);
    bench::write_markdown(out);
    std::printf("Results written to %s\n", results.c_str());
  } else {
    bench::write_markdown(std::cout);
  }
  return 0;
}
