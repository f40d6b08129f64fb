// libFuzzer target for one deliverable (FUZZ_FUNCTION names it): the input bytes choose
// how many arguments and output slots a call gets, and each argument's class, shape,
// complexity and values; the built deliverable is called through the test host, which
// traps memory faults, guards argument data and counts leaks. After every call the
// invariants below must hold, else the target aborts and libFuzzer keeps the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "testhost/harness.h"
#include "tests/fuzz/functions.h"

#ifndef FUZZ_FUNCTION
#error "FUZZ_FUNCTION must name the deliverable"
#endif

namespace {

// Memory one call may take: enough for every shape generated below, small enough that a
// legal but huge count (2^31 - 1 grid points) meets the host's out-of-memory error.
constexpr std::size_t call_memory_limit = 4u << 20;
constexpr std::uint64_t max_elements = 1u << 17;

const fuzz::Function* function = nullptr;
th::Mex* mex = nullptr;

// A small, fast generator for long arrays, seeded from the input.
struct Rng {
  std::uint64_t s;
  std::uint64_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
};

double from_bits(std::uint64_t b) {
  double d;
  std::memcpy(&d, &b, sizeof d);
  return d;
}

const double specials[] = {
    0.0, -0.0, 1.0, -1.0, 0.5, 2.0, NAN, -NAN, INFINITY, -INFINITY,
    DBL_MAX, -DBL_MAX, DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN, 1e-310,
    1e-10, -1e-10, 9.999999999999999e-11, 1.0000000000000002e-10, 3e-11, -3e-11,
    1e-5, 1e-20, -1e20, 1e20, 1e154, 1.5e-154, 1e300,
    2147483647.0, 2147483648.0, -2147483648.0, -2147483649.0, 4294967295.0, 4294967296.0,
    2147483647.5, 0.7, 10.9, -0.5, 3.0, 1e10, 0.25, 4.0,
    from_bits(0x7ff4000000000001ull),  // signalling NaN
};
constexpr int n_specials = sizeof specials / sizeof specials[0];

std::uint64_t pick_size_unbounded(FuzzedDataProvider& f) {
  const int b = f.ConsumeIntegral<std::uint8_t>();
  if (b < 140) return b % 9;
  if (b < 220) return b % 65;
  if (b < 252) return 64 + f.ConsumeIntegralInRange<std::uint64_t>(0, 4032);
  return f.ConsumeIntegralInRange<std::uint64_t>(4096, max_elements);
}

std::uint64_t pick_size(FuzzedDataProvider& f) {
  const std::uint64_t n = pick_size_unbounded(f);
  return n < function->max_len ? n : function->max_len;
}

// Values of one array: a style drawn from the input, then a generator; the first few
// elements may be set directly from the input.
void fill_values(FuzzedDataProvider& f, std::vector<double>& v, char hint) {
  const int style = f.ConsumeIntegralInRange<int>(0, 9);
  Rng rng{f.ConsumeIntegral<std::uint64_t>() | 1};
  const double scale = specials[f.ConsumeIntegralInRange<int>(0, n_specials - 1)];
  for (double& x : v) {
    switch (style) {
      case 0: x = rng.unit(); break;
      case 1: x = 20.0 * rng.unit() - 10.0; break;
      case 2: x = static_cast<double>(rng.next() % (v.size() + 2)); break;
      case 3: x = rng.next() % 4 == 0 ? specials[rng.next() % n_specials] : rng.unit(); break;
      case 4: x = from_bits(rng.next()); break;
      case 5: x = (rng.next() % 2 ? 1.0 : -1.0) * std::ldexp(rng.unit() + 0.5, 400 + rng.next() % 620); break;
      case 6: x = scale; break;
      case 7: x = std::ldexp(rng.unit(), -1000 - static_cast<int>(rng.next() % 74)); break;
      case 8: x = scale * rng.unit(); break;
      default: x = 0.01 + 0.2 * rng.unit(); break;
    }
  }
  const int direct = f.ConsumeIntegralInRange<int>(0, 4);
  for (int i = 0; i < direct && !v.empty(); ++i) {
    const std::size_t at = f.ConsumeIntegralInRange<std::size_t>(0, v.size() - 1);
    v[at] = specials[f.ConsumeIntegralInRange<int>(0, n_specials - 1)];
  }

  // Sorted where the definition expects sorted, mostly; sometimes sorted elsewhere.
  const bool wants_sorted = hint == 'b' || hint == 'a' || hint == 'q' || hint == 'g';
  const int order = f.ConsumeIntegralInRange<int>(0, 9);
  if (wants_sorted ? order < 8 : order == 0) {
    if (hint == 'g' && style != 4) {
      // Sector numbers: whole, ascending, from 1.
      double s = 1.0;
      for (double& x : v) {
        x = s;
        if (rng.next() % 3 == 0) s += 1.0;
      }
    } else if (order < 4 && style != 4) {
      // Strictly increasing: a start and positive steps.
      double x = v.empty() ? 0.0 : v[0] - (style == 0 ? 0.0 : 0.5);
      for (double& e : v) {
        e = x;
        x += 0.05 + rng.unit();
      }
    } else {
      std::sort(v.begin(), v.end(), [](double a, double b) {
        return !std::isnan(a) && (std::isnan(b) || a < b);
      });
    }
    // Sometimes broken on purpose: two elements swapped.
    if (v.size() > 1 && f.ConsumeIntegralInRange<int>(0, 7) == 0)
      std::swap(v[f.ConsumeIntegralInRange<std::size_t>(0, v.size() - 1)],
                v[f.ConsumeIntegralInRange<std::size_t>(0, v.size() - 1)]);
  }
  if (hint == 'd' && style != 4 && order > 2)
    for (double& x : v) x = std::fabs(x);
}

struct Sizes {
  std::uint64_t l, l2, l3;
};

void hinted_shape(char hint, const Sizes& s, bool flip, std::uint64_t& m, std::uint64_t& n) {
  const std::uint64_t l2m1 = s.l2 == 0 ? 0 : s.l2 - 1;
  switch (hint) {
    case 'c': m = s.l; n = 1; break;
    case 'v': case 'a': case 'g': case 'd':
      m = flip ? 1 : s.l; n = flip ? s.l : 1; break;
    case 'r': m = 1; n = s.l; break;
    case 'b': case 'q': m = flip ? s.l2 : 1; n = flip ? 1 : s.l2; break;
    case 'y': m = 1; n = s.l2; break;
    case 'k': m = l2m1; n = 4; break;
    case 'm': m = s.l; n = s.l2; break;
    case 'e': m = s.l3; n = l2m1; break;
    default: m = 1; n = 1; break;  // s, h, n
  }
}

// A scalar that reads as a count: the values that matter are at the edges.
double count_value(FuzzedDataProvider& f, const Sizes& s) {
  const int kind = f.ConsumeIntegralInRange<int>(0, 7);
  if (kind < 4) return static_cast<double>(f.ConsumeIntegralInRange<std::uint64_t>(0, 4 * s.l2 + 8));
  if (kind < 6) return specials[f.ConsumeIntegralInRange<int>(0, n_specials - 1)];
  return static_cast<double>(f.ConsumeIntegralInRange<std::int64_t>(-3, max_elements));
}

// Words an option name or value may be: the ones that count, in any case, and near misses.
const char* const option_words[] = {
    "Accuracy", "accuracy", "ACCURACY", "full", "FULL", "Full", "defined", "DEFINED", "",
    "Accurac", "accuracyy", "fulll", "ful", "fast", "exact", "Accuracy\x01", "f\xe9",
    "defined and more text than any message quotes in full, to see it cut short",
};
constexpr int n_option_words = sizeof option_words / sizeof option_words[0];

th::Array make_argument(FuzzedDataProvider& f, char hint, const Sizes& sizes) {
  if (hint == 'o' && f.ConsumeIntegralInRange<int>(0, 3) != 0)
    return th::text(option_words[f.ConsumeIntegralInRange<int>(0, n_option_words - 1)]);
  // Class: mostly double, else one the gateways must refuse.
  static const int classes[] = {th::Single, th::Int32, th::Char, th::Logical, th::Uint8,
                                th::Int8, th::Uint32, -1 /* sparse */};
  const int cls_pick = f.ConsumeIntegralInRange<int>(0, 39);
  const int cls = cls_pick < 32 ? th::Double : classes[cls_pick - 32];

  std::uint64_t m = 1, n = 1;
  const int shape = f.ConsumeIntegralInRange<int>(0, 19);
  if (shape < 12) {
    hinted_shape(hint, sizes, shape % 2 == 1, m, n);
  } else {
    switch (shape) {
      case 12: m = 0; n = 0; break;
      case 13: m = 1; n = 0; break;
      case 14: m = 0; n = 1; break;
      case 15: {
        // A long empty: a dimension at the edge of the 32-bit counts, the other 0.
        static const std::uint64_t edges[] = {2, 7, 2147483647ull, 2147483648ull,
                                              4294967295ull, 4294967296ull, 1ull << 40};
        const std::uint64_t d = edges[f.ConsumeIntegralInRange<int>(0, 6)];
        if (f.ConsumeBool()) { m = d; n = 0; } else { m = 0; n = d; }
        break;
      }
      case 16: m = 1; n = 1; break;
      case 17: m = pick_size(f); n = 1; break;
      case 18: m = 1; n = pick_size(f); break;
      default:
        m = f.ConsumeIntegralInRange<std::uint64_t>(0, 40);
        n = f.ConsumeIntegralInRange<std::uint64_t>(0, 40);
        break;
    }
  }
  const std::uint64_t most = std::min(max_elements, function->max_len * function->max_len);
  if (m * n > most) n = most / (m == 0 ? 1 : m);

  // A sparse array holds n + 1 column pointers whatever its rows: keep n modest.
  if (cls == -1) return th::sparse(m, n > max_elements ? 0 : n, f.ConsumeIntegralInRange<std::size_t>(0, 4));
  if (cls != th::Double) return th::of_class(cls, m, n);

  const bool is_complex = f.ConsumeIntegralInRange<int>(0, 9) == 0;
  std::vector<double> re(m * n);
  if ((hint == 'n' || hint == 'h') && !re.empty() && f.ConsumeBool()) {
    re[0] = hint == 'n' ? count_value(f, sizes)
                        : specials[f.ConsumeIntegralInRange<int>(0, n_specials - 1)];
  } else {
    fill_values(f, re, hint);
  }
  if (!is_complex) return th::real(m, n, re);
  std::vector<double> im(m * n);
  fill_values(f, im, 's');
  return th::complex(m, n, re, im);
}

[[noreturn]] void violation(const std::string& what, const th::Result& r) {
  std::fprintf(stderr, "\n%s: invariant broken: %s\n  outcome: %s\n  id: %s\n  message: %s\n",
               function->name, what.c_str(), th::describe(r).c_str(), r.id.c_str(),
               r.message.c_str());
  std::abort();
}

std::string shape_text(std::uint64_t m, std::uint64_t n) {
  auto d = [](std::uint64_t v) { return v == fuzz::any ? std::string("*") : std::to_string(v); };
  return d(m) + "x" + d(n);
}

void check(const th::Result& r, const std::vector<const mxArray*>& args, int nlhs) {
  if (!r.fault.empty()) violation("memory fault", r);
  if (!r.args_intact) violation("an argument's data changed", r);
  if (r.leaked_arrays != 0 || r.leaked_blocks != 0) violation("memory leaked", r);
  const int slots = nlhs > 1 ? nlhs : 1;
  if (static_cast<int>(r.out.size()) != slots) violation("wrong number of slots", r);

  const int nrhs = static_cast<int>(args.size());
  if (nrhs > function->inputs && !function->options &&
      r.id != std::string(function->name) + ":tooManyInputs")
    violation("extra inputs not refused with tooManyInputs", r);
  if (r.ok && nrhs > function->inputs && (nrhs - function->inputs) % 2 != 0)
    violation("an option name without a value accepted", r);

  if (!r.ok) {
    if (r.id == "testhost:outOfMemory") return;
    const std::string prefix = std::string(function->name) + ":";
    if (r.id.compare(0, prefix.size(), prefix) != 0 || r.id.size() == prefix.size())
      violation("error id not of the form <function>:<reason>", r);
    for (std::size_t i = prefix.size(); i < r.id.size(); ++i)
      if (!std::isalnum(static_cast<unsigned char>(r.id[i])))
        violation("error reason is not one word", r);
    if (r.message.compare(0, prefix.size() + 1, std::string(function->name) + ": ") != 0)
      violation("message does not start with the function's name", r);
    return;
  }

  fuzz::Out want[4];
  function->expect(fuzz::In{args}, want);
  for (int k = 0; k < slots && k < function->outputs; ++k) {
    const th::Array& o = r.out[k];
    if (!o) violation("output " + std::to_string(k + 1) + " not filled", r);
    const fuzz::Out& w = want[k];
    const bool shape_ok = (w.rows == fuzz::any || o.rows() == w.rows) &&
                          (w.cols == fuzz::any || o.cols() == w.cols);
    if (o.cls() != w.cls || o.is_complex() != w.complex || !shape_ok)
      violation("output " + std::to_string(k + 1) + " is class " + std::to_string(o.cls()) +
                    (o.is_complex() ? " complex " : " real ") + shape_text(o.rows(), o.cols()) +
                    ", want class " + std::to_string(w.cls) +
                    (w.complex ? " complex " : " real ") + shape_text(w.rows, w.cols),
                r);
  }
  for (int k = function->outputs; k < slots; ++k)
    if (r.out[k]) violation("a slot past the defined outputs was filled", r);
  if (function->values != nullptr)
    if (const char* wrong = function->values(fuzz::In{args}, r.out)) violation(wrong, r);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  function = fuzz::find_function(FUZZ_FUNCTION);
  if (function == nullptr) {
    std::fprintf(stderr, "no table row for %s\n", FUZZ_FUNCTION);
    std::abort();
  }
  mex = new th::Mex(FUZZ_FUNCTION);
  th_set_memory_limit(call_memory_limit);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider f(data, size);
  const std::size_t live_before = th_live_arrays();
  {
    // Mostly the defined argument count; sometimes fewer or more (up to two name-value
    // pairs after the inputs of a function with options).
    int nrhs = function->inputs;
    if (f.ConsumeIntegralInRange<int>(0, 7) == 0)
      nrhs = f.ConsumeIntegralInRange<int>(0, function->inputs + (function->options ? 4 : 2));
    const int nlhs = f.ConsumeIntegralInRange<int>(0, 7) == 0
                         ? f.ConsumeIntegralInRange<int>(0, function->outputs + 1)
                         : function->outputs;
    Sizes sizes{pick_size(f), pick_size(f), f.ConsumeIntegralInRange<std::uint64_t>(0, 7)};

    std::vector<th::Array> owned;
    std::vector<const mxArray*> args;
    for (int i = 0; i < nrhs; ++i) {
      const char hint = i < function->inputs ? function->hints[i] : function->options ? 'o' : 's';
      owned.push_back(make_argument(f, hint, sizes));
      args.push_back(owned.back().get());
    }
    const th::Result r = mex->call(args, nlhs);
    check(r, args, nlhs);
  }
  if (th_live_arrays() != live_before) {
    std::fprintf(stderr, "%s: arrays outlive the call\n", function->name);
    std::abort();
  }
  return 0;
}
