// What the fuzz driver knows of each deliverable: its argument count, how to shape
// arguments that fit (so calls reach the kernels, not only the checks), and the class and
// shape of every output of a call that returned.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "testhost/harness.h"

namespace fuzz {

constexpr std::uint64_t any = ~std::uint64_t{0};

// Read access to the arguments of a call, for working out the shapes it must return.
struct In {
  const std::vector<const mxArray*>& args;

  bool full_double(int i) const {
    return i < static_cast<int>(args.size()) && mxGetClassID(args[i]) == mxDOUBLE_CLASS &&
           !mxIsSparse(args[i]);
  }
  std::uint64_t rows(int i) const { return mxGetM(args[i]); }
  std::uint64_t cols(int i) const { return mxGetN(args[i]); }
  std::uint64_t numel(int i) const { return rows(i) * cols(i); }
  std::uint64_t larger(int i) const { return rows(i) > cols(i) ? rows(i) : cols(i); }
  // A vector's length under the empty rule: 0 when either dimension is 0.
  std::uint64_t length(int i) const { return numel(i) == 0 ? 0 : larger(i); }
  // Element k of a full double argument, NaN when there is none.
  double at(int i, std::uint64_t k) const {
    if (!full_double(i) || k >= numel(i)) return NAN;
    return mxGetPr(args[i])[k];
  }
  // A count read from a double the way the gateways read it (truncation toward zero);
  // `any` when it lies outside the signed 32-bit range or is negative.
  std::uint64_t count(int i) const {
    const double v = at(i, 0);
    if (!(v > -1.0 && v < 2147483648.0)) return any;
    return static_cast<std::uint64_t>(v);
  }
  // n taken from a dimension whose partner may be 0 although the data model needs n
  // elements: such a shape lies outside the model and its answer is the gateway's choice.
  std::uint64_t dim_or_any(int i, std::uint64_t n) const { return numel(i) == 0 && n != 0 ? any : n; }
};

struct Out {
  int cls = mxDOUBLE_CLASS;
  std::uint64_t rows = any;
  std::uint64_t cols = any;
  bool complex = false;
};

inline std::uint64_t plus1(std::uint64_t n) { return n == any ? any : n + 1; }

// Argument hints, one letter per position (what the definition expects there):
//   c column of L        v vector of L (row or column)   s scalar      h grid step
//   n count              r row of L                      b sorted breaks of L2
//   k (L2-1)-by-4 coefficients                           m L-by-L2 matrix
//   e L3-by-(L2-1) matrix                                a sorted vector of L
//   q sorted vector of L2                                g ascending sector numbers of L
//   y row of L2          d density vector of L (mostly non-negative)
//   o an option name or value after the inputs (mostly char)
struct Function {
  const char* name;
  int inputs;
  int outputs;
  const char* hints;
  void (*expect)(const In& in, Out out[]);
  // Value facts every result has by definition, whatever the inputs (nullptr: none
  // checked); returns what is wrong, or nullptr. Called on outputs of the expected shape.
  const char* (*values)(const In& in, const std::vector<th::Array>& out) = nullptr;
  // Longest vector the driver makes: the distributions cost the square of the names
  // times the nodes, so long portfolios only slow the search without reaching new code.
  std::uint64_t max_len = 1u << 17;
  // Takes the name-value option 'Accuracy' after its inputs; the others take nothing more.
  bool options = false;
};

namespace shapes {

inline void complex_transform(const In& in, Out o[]) {
  const std::uint64_t m = in.numel(0) == 0 ? 0 : in.rows(0);
  o[0] = {6, m, 1, false};
  o[1] = {6, m, 1, false};
}

inline void quarterly(const In& in, Out o[]) {
  const std::uint64_t m = in.dim_or_any(0, in.rows(0));
  o[0] = {6, m, any, false};
  if (m == any) return;
  // Tmax starts at 0 and is replaced by every maturity it does not exceed.
  double tmax = 0.0;
  for (std::uint64_t i = 0; i < m; ++i) {
    const double t = in.at(6, i);
    if (!(tmax > t)) tmax = t;
  }
  const double c = std::ceil(4.0 * tmax);
  if (c >= 0.0 && c < 2147483648.0) o[0].cols = static_cast<std::uint64_t>(c);
}

inline void timed(const In& in, Out o[]) {
  o[0] = {6, in.dim_or_any(0, in.rows(0)), in.cols(7), false};
}

inline void gridded(const In& in, Out o[]) { o[0] = {6, 1, in.count(1), true}; }

inline void pmf_column(const In& in, Out o[]) {
  o[0] = {6, plus1(in.dim_or_any(1, in.cols(1))), 1, false};
}

inline void pmf_row(const In& in, Out o[]) {
  o[0] = {6, 1, plus1(in.dim_or_any(1, in.cols(1))), false};
}

inline void bin_index(const In& in, Out o[]) { o[0] = {mxINT32_CLASS, in.count(1), 1, false}; }

inline void poly3(const In& in, Out o[]) { o[0] = {6, 1, in.count(1), false}; }

inline void find(const In& in, Out o[]) {
  o[0] = {6, in.length(0), 1, false};
  o[1] = {6, in.length(0), 1, false};
}

inline void merge(const In&, Out o[]) { o[0] = {6, any, 1, false}; }

inline void preceding(const In& in, Out o[]) {
  o[0] = {6, in.dim_or_any(1, in.larger(1)), 1, false};
}

inline void same_as_first(const In& in, Out o[]) { o[0] = {6, in.rows(0), in.cols(0), false}; }

inline void bounds(const In&, Out o[]) {
  o[0] = {6, 1, 1, false};
  o[1] = {6, 1, 1, false};
}

inline void ranks(const In& in, Out o[]) { o[0] = {6, in.length(1), 1, false}; }

}  // namespace shapes

namespace values {

inline bool whole_in(double v, double lo, double hi) {
  return v >= lo && v <= hi && v == std::floor(v);
}

// A single forward counter: indices 0 .. n, never falling.
inline const char* bin_index(const In& in, const std::vector<th::Array>& out) {
  const std::uint64_t n = in.length(2);
  std::int32_t prev = 0;
  for (std::int32_t v : out[0].int32s()) {
    if (v < 0 || static_cast<std::uint64_t>(v) > n) return "a bin index outside 0 .. n";
    if (v < prev) return "bin indices fall";
    prev = v;
  }
  return nullptr;
}

inline const char* find(const In& in, const std::vector<th::Array>& out) {
  const double lb = static_cast<double>(in.length(1));
  for (double f : out[0].re())
    if (f != 0.0 && f != 1.0) return "a found flag other than 0 or 1";
  if (out.size() > 1 && out[1])
    for (double p : out[1].re())
      if (!whole_in(p, 0.0, lb)) return "a position outside 0 .. length(b)";
  return nullptr;
}

inline const char* merge(const In& in, const std::vector<th::Array>& out) {
  if (out[0].rows() > in.length(0) + in.length(1)) return "more merged values than given";
  return nullptr;
}

inline const char* preceding(const In& in, const std::vector<th::Array>& out) {
  const std::uint64_t n = in.length(0);
  for (double p : out[0].re())
    if (n == 0 ? p != 0.0 : !whole_in(p, 1.0, static_cast<double>(n)))
      return "a position outside 1 .. n (or not 0 with no reference)";
  return nullptr;
}

inline const char* bounds(const In& in, const std::vector<th::Array>& out) {
  const double n = static_cast<double>(in.length(0));
  const double first = out[0].re()[0];
  if (!whole_in(first, 0.0, n)) return "first outside 0 .. n";
  if (out.size() > 1 && out[1]) {
    const double last = out[1].re()[0];
    if (first == 0.0 ? last != 0.0 : !whole_in(last, first, n))
      return "last not 0 with first 0, or outside first .. n";
  }
  return nullptr;
}

}  // namespace values

inline const Function functions[] = {
    {"cirjump_cf_c", 9, 2, "cvsssssss", shapes::complex_transform, nullptr, 1u << 17, true},
    {"cirjump_logcf_c", 9, 2, "cvsssssss", shapes::complex_transform, nullptr, 1u << 17, true},
    {"cirjump_quarterly_c", 8, 1, "cvvvvvvv", shapes::quarterly, nullptr, 1u << 17, true},
    {"cirjump_timed_c", 8, 1, "cvvvvvvm", shapes::timed, nullptr, 1u << 17, true},
    {"gridded_cf_c", 6, 1, "hnbkbk", shapes::gridded},
    {"factor_default_pmf_c2", 3, 1, "vrs", shapes::pmf_column, nullptr, 256},
    {"sector_default_pmf_c", 7, 1, "vrsgvyy", shapes::pmf_column, nullptr, 256},
    // The quadrature repeats the recursion at every node of every interval.
    {"mixed_default_pmf3", 4, 1, "vrbe", shapes::pmf_row, nullptr, 64, true},
    {"grid_bin_index_c2", 3, 1, "hnb", shapes::bin_index, values::bin_index},
    {"grid_poly3_c2", 4, 1, "hnbk", shapes::poly3},
    {"ordered_find_c", 2, 2, "aq", shapes::find, values::find},
    {"ordered_merge_c", 2, 1, "aq", shapes::merge, values::merge},
    {"preceding_index_c", 2, 1, "qa", shapes::preceding, values::preceding},
    {"running_peak_c", 1, 1, "m", shapes::same_as_first},
    {"active_bounds_c", 3, 2, "ass", shapes::bounds, values::bounds},
    {"rank_positions", 2, 1, "qa", shapes::ranks},
    {"density_tidy_c", 2, 1, "ds", shapes::same_as_first},
};

inline const Function* find_function(const char* name) {
  for (const Function& f : functions)
    if (std::strcmp(f.name, name) == 0) return &f;
  return nullptr;
}

}  // namespace fuzz
