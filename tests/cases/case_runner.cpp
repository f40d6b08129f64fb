// case_runner: the shared table of cases, one program for every build.
//
//   case_runner run CASES RESULTS       call every case through this build's deliverables
//                                       and write inputs and outputs as exact bit patterns
//   case_runner check CASES RESULTS     every case ended as the table says (values where it
//                                       gives them, error ids, no fault, leak or write to an
//                                       argument)
//   case_runner compare CASES A B [FUNCTION] [exact]
//                                       two builds' results agree: bit for bit, or within
//                                       the function's stated tolerance (bit for bit
//                                       throughout with "exact"); prints the largest
//                                       difference per function
//
// The same source runs against the Linux test host and, built with MinGW, under Wine
// against the Windows one, so the results of both come from one reading of one table.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "testhost/harness.h"

namespace {

// ---- The table -----------------------------------------------------------------------

// An argument, or an expected output: a class, a shape and its values.
struct ArrayDesc {
  bool sparse = false;
  int cls = th::Double;
  bool complex = false;
  std::size_t m = 0, n = 0;  // n: the product of every dimension after the first
  std::vector<std::size_t> dims;  // every dimension, for an array of more than two
  std::vector<double> re, im;
  bool is_text = false;  // a char row vector (or '' for no text) holding `text`
  std::string text;
};

struct Case {
  std::string function, label;
  int line = 0;
  int nlhs = 1;
  bool exact = false;  // compared bit for bit even where the function has a tolerance
  std::vector<ArrayDesc> args;
  std::vector<std::pair<int, ArrayDesc>> expect_out;  // 1-based output position
  std::string expect_error;
  std::string expect_message;  // text the error's message must contain, if given
};

// How far the two builds' values may lie apart, in the unit that fits how the output is
// read:
//   part   units in the last place of the element's larger part: the largest magnitude at
//          its position among the case's outputs (for a complex result the larger of its
//          real and imaginary parts, for a real result the value itself)
//   value  units in the last place of the value itself
//   abs    units of 2^-52, absolute: for a probability, and for an exponent (a change d
//          in the exponent is a relative change d in its exponential)
//   largest  units in the last place of the largest magnitude among all of the case's
//          outputs: for a vector whose entries are no probabilities but are read together
enum class Metric { Part, Value, Abs, Largest };

struct Tolerance {
  double amount = 0;
  Metric metric = Metric::Part;
};

const char* metric_name(Metric m) {
  switch (m) {
    case Metric::Part:
      return "ulps of the element's larger part";
    case Metric::Value:
      return "ulps of the value";
    case Metric::Largest:
      return "ulps of the largest entry";
    default:
      return "units of 2^-52";
  }
}

struct Table {
  std::vector<Case> cases;
  // Keyed by function, or by function/label-prefix for the cases whose labels start so
  // (the longest matching prefix wins).
  std::map<std::string, Tolerance> tolerance;
};

// The rule a case is compared by, and its key in the table; null where the function has
// none (bit for bit).
const Tolerance* tolerance_for(const Table& table, const Case& c, std::string& key) {
  const Tolerance* best = nullptr;
  std::size_t best_len = 0;
  const std::string stem = c.function + "/";
  for (const auto& [k, tol] : table.tolerance) {
    if (k == c.function && best == nullptr) {
      best = &tol;
      key = k;
    } else if (k.compare(0, stem.size(), stem) == 0) {
      const std::string prefix = k.substr(stem.size());
      if (c.label.compare(0, prefix.size(), prefix) == 0 && prefix.size() + 1 > best_len) {
        best = &tol;
        best_len = prefix.size() + 1;
        key = k;
      }
    }
  }
  if (best == nullptr) key = c.function;
  return best;
}

[[noreturn]] void fail_at(const std::string& file, int line, const std::string& what) {
  throw std::runtime_error(file + ":" + std::to_string(line) + ": " + what);
}

std::uint64_t bits_of(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Values travel by reference, never as a function's result: 32-bit x86 returns doubles in
// x87 registers, and loading a signalling NaN there quiets it.
void from_bits(std::uint64_t b, double& v) { std::memcpy(&v, &b, sizeof v); }

// One decimal number as strtod reads it in the C locale; the results echo every input as
// bits, so a reading that differed between the C libraries would show in the comparison.
bool parse_number(const std::string& t, double& v) {
  if (t == "nan") return v = std::nan(""), true;
  if (t == "-nan") return v = -std::nan(""), true;
  if (t == "inf" || t == "+inf") return v = HUGE_VAL, true;
  if (t == "-inf") return v = -HUGE_VAL, true;
  if (t.size() == 18 && t.compare(0, 2, "0x") == 0) {
    std::uint64_t b = 0;
    for (std::size_t i = 2; i < t.size(); ++i) {
      const char c = t[i];
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (d < 0) return false;
      b = b << 4 | static_cast<std::uint64_t>(d);
    }
    from_bits(b, v);
    return true;
  }
  char* end = nullptr;
  v = std::strtod(t.c_str(), &end);
  return !t.empty() && end == t.c_str() + t.size();
}

// A number, or two numbers joined by one operator (+, -, *, /) and rounded once:
// "1+5e-11" is the double nearest 1 plus the double nearest 5e-11, as the host would
// compute it.
void parse_value(const std::string& t, const std::string& file, int line, double& v) {
  if (parse_number(t, v)) return;
  for (std::size_t i = 1; i < t.size(); ++i) {
    const char c = t[i];
    if (c != '+' && c != '-' && c != '*' && c != '/') continue;
    if ((c == '+' || c == '-') && (t[i - 1] == 'e' || t[i - 1] == 'E')) continue;
    double a, b;
    if (!parse_number(t.substr(0, i), a) || !parse_number(t.substr(i + 1), b)) break;
    switch (c) {
      case '+':
        v = a + b;
        return;
      case '-':
        v = a - b;
        return;
      case '*':
        v = a * b;
        return;
      default:
        v = a / b;
        return;
    }
  }
  fail_at(file, line, "not a number: '" + t + "'");
}

double parse_value(const std::string& t, const std::string& file, int line) {
  double v;
  parse_value(t, file, line, v);
  return v;
}

std::uint64_t splitmix(std::uint64_t& s) {
  std::uint64_t z = (s += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

int class_of(const std::string& name) {
  static const std::map<std::string, int> ids = {
      {"cell", mxCELL_CLASS},     {"struct", mxSTRUCT_CLASS}, {"logical", mxLOGICAL_CLASS},
      {"char", mxCHAR_CLASS},     {"double", mxDOUBLE_CLASS}, {"single", mxSINGLE_CLASS},
      {"int8", mxINT8_CLASS},     {"uint8", mxUINT8_CLASS},   {"int32", mxINT32_CLASS},
      {"uint32", mxUINT32_CLASS}};
  auto it = ids.find(name);
  return it == ids.end() ? -1 : it->second;
}

// Argument forms:
//   s V | col V... | row V... | mat M N V... (column-major) | empty M N
//   cplx M N RE... / IM...            complex, real parts then imaginary parts
//   lin M N START STEP                START + k*STEP, k = 0, 1, ...
//   rand M N SEED LO HI               LO + (HI-LO)*uniform, a fixed generator
//   sorted M N SEED LO HI             the same values, ascending
//   class NAME M N | sparse M N       zero-filled arrays of another class, or sparse
//   str [TEXT]                        a char row vector holding TEXT ('' without it)
ArrayDesc parse_array_desc(const std::vector<std::string>& t, std::size_t at, const std::string& file,
                int line) {
  if (at >= t.size()) fail_at(file, line, "missing argument form");
  const std::string& kind = t[at];
  auto count = [&](std::size_t k) -> std::size_t {
    if (k >= t.size()) fail_at(file, line, kind + ": missing dimension");
    const double d = parse_value(t[k], file, line);
    if (!(d >= 0 && d < 1e8) || d != std::floor(d)) fail_at(file, line, "bad dimension");
    return static_cast<std::size_t>(d);
  };
  auto values = [&](std::size_t from, std::size_t to) {
    std::vector<double> v;
    v.resize(to > from ? to - from : 0);
    for (std::size_t k = from; k < to; ++k) parse_value(t[k], file, line, v[k - from]);
    return v;
  };
  ArrayDesc s;
  if (kind == "s") {
    s.m = s.n = 1;
    s.re = values(at + 1, t.size());
    if (s.re.size() != 1) fail_at(file, line, "s takes one value");
  } else if (kind == "col" || kind == "row") {
    s.re = values(at + 1, t.size());
    s.m = kind == "col" ? s.re.size() : 1;
    s.n = kind == "col" ? 1 : s.re.size();
  } else if (kind == "mat" || kind == "empty") {
    s.m = count(at + 1);
    s.n = count(at + 2);
    s.re = values(at + 3, t.size());
  } else if (kind == "nd") {
    const std::size_t k = count(at + 1);
    if (k < 3 || at + 2 + k > t.size()) fail_at(file, line, "nd K D1 ... DK V... with K >= 3");
    s.n = 1;
    for (std::size_t d = 0; d < k; ++d) s.dims.push_back(count(at + 2 + d));
    s.m = s.dims[0];
    for (std::size_t d = 1; d < k; ++d) s.n *= s.dims[d];
    s.re = values(at + 2 + k, t.size());
  } else if (kind == "cplx") {
    s.m = count(at + 1);
    s.n = count(at + 2);
    s.complex = true;
    auto slash = std::find(t.begin() + static_cast<long>(at) + 3, t.end(), "/");
    if (slash == t.end()) fail_at(file, line, "cplx needs '/' between real and imaginary parts");
    const std::size_t k = static_cast<std::size_t>(slash - t.begin());
    s.re = values(at + 3, k);
    s.im = values(k + 1, t.size());
    if (s.im.size() != s.m * s.n) fail_at(file, line, "cplx: wrong number of imaginary parts");
  } else if (kind == "lin") {
    s.m = count(at + 1);
    s.n = count(at + 2);
    if (t.size() != at + 5) fail_at(file, line, "lin M N START STEP");
    const double start = parse_value(t[at + 3], file, line);
    const double step = parse_value(t[at + 4], file, line);
    for (std::size_t k = 0; k < s.m * s.n; ++k)
      s.re.push_back(start + static_cast<double>(k) * step);
  } else if (kind == "rand" || kind == "sorted") {
    s.m = count(at + 1);
    s.n = count(at + 2);
    if (t.size() != at + 6) fail_at(file, line, kind + " M N SEED LO HI");
    std::uint64_t seed = count(at + 3);
    const double lo = parse_value(t[at + 4], file, line);
    const double hi = parse_value(t[at + 5], file, line);
    for (std::size_t k = 0; k < s.m * s.n; ++k) {
      const double u = static_cast<double>(splitmix(seed) >> 11) * 0x1.0p-53;
      s.re.push_back(lo + (hi - lo) * u);
    }
    if (kind == "sorted") std::sort(s.re.begin(), s.re.end());
  } else if (kind == "class") {
    if (at + 3 >= t.size()) fail_at(file, line, "class NAME M N");
    s.cls = class_of(t[at + 1]);
    if (s.cls < 0) fail_at(file, line, "unknown class " + t[at + 1]);
    s.m = count(at + 2);
    s.n = count(at + 3);
    return s;
  } else if (kind == "sparse") {
    s.sparse = true;
    s.m = count(at + 1);
    s.n = count(at + 2);
    return s;
  } else if (kind == "str") {
    if (t.size() > at + 2) fail_at(file, line, "str takes one word of text, or none");
    s.cls = th::Char;
    s.is_text = true;
    s.text = t.size() == at + 2 ? t[at + 1] : "";
    s.m = s.text.empty() ? 0 : 1;
    s.n = s.text.size();
    return s;
  } else {
    fail_at(file, line, "unknown argument form '" + kind + "'");
  }
  if (s.re.size() != s.m * s.n) fail_at(file, line, "wrong number of values");
  return s;
}

std::vector<std::string> tokens(const std::string& line) {
  std::vector<std::string> t;
  std::istringstream in(line.substr(0, line.find('#')));
  for (std::string w; in >> w;) t.push_back(w);
  return t;
}

// The table format: "tolerance F[/LABEL_PREFIX] AMOUNT METRIC" lines, and cases of the form
//   case FUNCTION LABEL [nlhs=N] [exact]
//     one argument form per line, in argument order
//     expect K FORM | expect error ID [TEXT]
//   end
Table read_table(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file);
  Table table;
  Case* open = nullptr;
  int n = 0;
  std::map<std::string, int> seen;
  for (std::string text; std::getline(in, text);) {
    ++n;
    const auto t = tokens(text);
    if (t.empty()) continue;
    if (open == nullptr) {
      if (t[0] == "tolerance" && t.size() == 4) {
        static const std::map<std::string, Metric> metrics = {
            {"part", Metric::Part}, {"value", Metric::Value}, {"abs", Metric::Abs},
            {"largest", Metric::Largest}};
        const auto m = metrics.find(t[3]);
        if (m == metrics.end()) fail_at(file, n, "unknown metric " + t[3]);
        table.tolerance[t[1]] = {parse_value(t[2], file, n), m->second};
      } else if (t[0] == "case" && t.size() >= 3) {
        table.cases.emplace_back();
        open = &table.cases.back();
        open->function = t[1];
        open->label = t[2];
        open->line = n;
        for (std::size_t k = 3; k < t.size(); ++k) {
          if (t[k] == "exact")
            open->exact = true;
          else if (t[k].compare(0, 5, "nlhs=") == 0)
            open->nlhs = std::stoi(t[k].substr(5));
          else
            fail_at(file, n, "unknown case option " + t[k]);
        }
        if (seen[open->function + " " + open->label]++ != 0)
          fail_at(file, n, "a second case " + open->function + " " + open->label);
      } else {
        fail_at(file, n, "expected 'case' or 'tolerance'");
      }
    } else if (t[0] == "end") {
      open = nullptr;
    } else if (t[0] == "expect") {
      if (t.size() >= 3 && t[1] == "error") {
        open->expect_error = t[2];
        for (std::size_t k = 3; k < t.size(); ++k)
          open->expect_message += (k > 3 ? " " : "") + t[k];
      } else {
        if (t.size() < 3) fail_at(file, n, "expect K FORM");
        open->expect_out.emplace_back(std::stoi(t[1]), parse_array_desc(t, 2, file, n));
      }
    } else {
      open->args.push_back(parse_array_desc(t, 0, file, n));
    }
  }
  if (open != nullptr) fail_at(file, open->line, "case without 'end'");
  return table;
}

// ---- Results files -------------------------------------------------------------------

std::string hex(double v) {
  static const char digits[] = "0123456789abcdef";
  const std::uint64_t b = bits_of(v);
  std::string s(16, '0');
  for (int i = 0; i < 16; ++i) s[15 - i] = digits[(b >> (4 * i)) & 15];
  return s;
}

struct Out {
  bool present = false;
  int cls = 0;
  bool complex = false;
  std::size_t m = 0, n = 0;
  std::vector<std::size_t> dims;  // given only for an array of more than two dimensions
  std::vector<double> re, im;
};

struct Outcome {
  bool not_built = false;
  std::string status;  // ok, error, fault
  std::string id, message, fault, unclean;
  std::vector<std::string> inputs;
  std::vector<Out> outs;
};

std::string values_line(const std::vector<double>& re, const std::vector<double>& im,
                        bool complex) {
  std::string s;
  for (double v : re) s += " " + hex(v);
  if (complex) {
    s += " /";
    for (double v : im) s += " " + hex(v);
  }
  return s;
}

std::string dims_text(const std::vector<std::size_t>& dims) {
  std::string s;
  for (std::size_t d : dims) s += " " + std::to_string(d);
  return s;
}

std::string one_line(std::string s) {
  std::replace(s.begin(), s.end(), '\n', ' ');
  return s;
}

th::Array build(const ArrayDesc& s) {
  if (s.sparse) return th::sparse(s.m, s.n, 1);
  if (s.is_text) return th::text(s.text);
  if (s.cls != th::Double) return th::of_class(s.cls, s.m, s.n);
  if (s.complex) return th::complex(s.m, s.n, s.re, s.im);
  if (!s.dims.empty()) return th::real_nd(s.dims, s.re);
  return th::real(s.m, s.n, s.re);
}

int run(const Table& table, const std::string& results) {
  // Binary: the same bytes on every system, with no carriage returns from Windows.
  std::ofstream out(results, std::ios::binary);
  if (!out) throw std::runtime_error("cannot write " + results);
  std::map<std::string, std::unique_ptr<th::Mex>> loaded;
  std::map<std::string, std::string> missing, unloadable;
#if defined(_WIN32)
  const std::string suffix = sizeof(void*) == 4 ? ".mexw32" : ".mexw64";
#else
  const std::string suffix = ".mexa64";
#endif
  for (const Case& c : table.cases) {
    out << "case " << c.function << " " << c.label << "\n";
    if (loaded.count(c.function) == 0 && missing.count(c.function) == 0) {
      // A deliverable that is not built here fails its cases; one that is built must load.
      if (!std::ifstream(th::mex_dir() + "/" + c.function + suffix)) {
        missing[c.function] = th::mex_dir() + "/" + c.function + suffix;
      } else {
        try {
          loaded[c.function] = std::make_unique<th::Mex>(c.function);
        } catch (const std::exception& e) {
          unloadable[c.function] = e.what();
        }
      }
    }
    if (missing.count(c.function) != 0) {
      out << "not_built\n";
      continue;
    }
    if (unloadable.count(c.function) != 0) {
      out << "fault " << one_line(unloadable[c.function]) << "\n";
      continue;
    }
    std::vector<th::Array> args;
    for (std::size_t k = 0; k < c.args.size(); ++k) {
      const ArrayDesc& s = c.args[k];
      args.push_back(build(s));
      out << "in " << k + 1 << " " << (s.sparse ? "sparse" : std::to_string(s.cls)) << " " << s.m
          << " " << s.n
          << (s.cls == th::Double && !s.sparse ? values_line(s.re, s.im, s.complex) : "")
          << (s.is_text ? " text " + s.text : "") << "\n";
      if (!s.dims.empty()) out << "in " << k + 1 << " dims" << dims_text(s.dims) << "\n";
    }
    std::vector<const mxArray*> handles;
    for (const th::Array& a : args) handles.push_back(a.get());
    const th::Result r = loaded[c.function]->call(handles, c.nlhs);
    if (!r.fault.empty())
      out << "fault " << one_line(r.fault) << "\n";
    else if (!r.ok)
      out << "error " << r.id << " " << one_line(r.message) << "\n";
    else
      out << "ok\n";
    if (r.ok && !r.clean()) out << "unclean " << one_line(th::describe(r)) << "\n";
    if (!r.ok) continue;
    for (std::size_t k = 0; k < r.out.size(); ++k) {
      const th::Array& a = r.out[k];
      if (!a) {
        out << "out " << k + 1 << " none\n";
        continue;
      }
      std::vector<double> re, im;
      if (a.cls() == th::Int32)
        for (std::int32_t v : a.int32s()) re.push_back(static_cast<double>(v));
      else if (a.cls() == th::Double)
        re = a.re();
      if (a.is_complex()) im = a.im();
      out << "out " << k + 1 << " " << a.cls() << " " << a.rows() << " " << a.cols()
          << values_line(re, im, a.is_complex()) << "\n";
      const std::vector<std::size_t> dims = a.dims();
      if (dims.size() > 2) out << "dims " << k + 1 << dims_text(dims) << "\n";
    }
  }
  std::printf("%zu cases in the table; not built here:", table.cases.size());
  for (const auto& [f, path] : missing) std::printf(" %s", f.c_str());
  std::printf("%s\n", missing.empty() ? " none" : "");
  return out.good() ? 0 : 1;
}

std::map<std::string, Outcome> read_results(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file);
  std::map<std::string, Outcome> all;
  Outcome* cur = nullptr;
  int n = 0;
  for (std::string text; std::getline(in, text);) {
    ++n;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::istringstream ls(text);
    std::string word;
    ls >> word;
    std::string rest;
    std::getline(ls, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    if (word == "case") {
      cur = &all[rest];
      continue;
    }
    if (cur == nullptr) fail_at(file, n, "line before the first case");
    if (word == "not_built")
      cur->not_built = true;
    else if (word == "in")
      cur->inputs.push_back(rest);
    else if (word == "ok")
      cur->status = "ok";
    else if (word == "fault")
      cur->status = "fault", cur->fault = rest;
    else if (word == "unclean")
      cur->unclean = rest;
    else if (word == "error") {
      cur->status = "error";
      const std::size_t sp = rest.find(' ');
      cur->id = rest.substr(0, sp);
      cur->message = sp == std::string::npos ? "" : rest.substr(sp + 1);
    } else if (word == "out") {
      const auto t = tokens(rest);
      Out o;
      if (t.size() >= 2 && t[1] != "none") {
        if (t.size() < 4) fail_at(file, n, "short out line");
        o.present = true;
        o.cls = std::stoi(t[1]);
        o.m = std::stoul(t[2]);
        o.n = std::stoul(t[3]);
        std::vector<double>* dst = &o.re;
        for (std::size_t k = 4; k < t.size(); ++k) {
          if (t[k] == "/") {
            o.complex = true;
            dst = &o.im;
            continue;
          }
          double v;
          if (!parse_number("0x" + t[k], v)) fail_at(file, n, "bad bits " + t[k]);
          dst->push_back(v);
        }
      }
      cur->outs.push_back(o);
    } else if (word == "dims") {
      const auto t = tokens(rest);
      const std::size_t k = t.empty() ? 0 : std::stoul(t[0]);
      if (k < 1 || k > cur->outs.size()) fail_at(file, n, "dims of an output not listed");
      for (std::size_t i = 1; i < t.size(); ++i) cur->outs[k - 1].dims.push_back(std::stoul(t[i]));
    } else {
      fail_at(file, n, "unknown line");
    }
  }
  return all;
}

// ---- check ---------------------------------------------------------------------------

std::string shape(std::size_t m, std::size_t n) {
  return std::to_string(m) + "x" + std::to_string(n);
}

int check(const Table& table, const std::string& results) {
  const auto outcomes = read_results(results);
  int failures = 0;
  auto bad = [&](const Case& c, const std::string& what) {
    ++failures;
    std::printf("FAIL %s %s (line %d): %s\n", c.function.c_str(), c.label.c_str(), c.line,
                what.c_str());
  };
  for (const Case& c : table.cases) {
    auto it = outcomes.find(c.function + " " + c.label);
    if (it == outcomes.end()) {
      bad(c, "no result");
      continue;
    }
    const Outcome& o = it->second;
    if (o.not_built) {
      bad(c, "not built in this build");
      continue;
    }
    if (o.status == "fault") bad(c, "memory fault: " + o.fault);
    if (!o.unclean.empty()) bad(c, o.unclean);
    if (!c.expect_error.empty()) {
      if (o.status != "error" || o.id != c.expect_error)
        bad(c, "want error " + c.expect_error + ", got " + o.status + " " + o.id);
      else if (o.message.find(c.expect_message) == std::string::npos)
        bad(c, "message \"" + o.message + "\" lacks \"" + c.expect_message + "\"");
      continue;
    }
    if (o.status == "error") {
      bad(c, "unexpected error " + o.id + ": " + o.message);
      continue;
    }
    for (const auto& [k, want] : c.expect_out) {
      if (k < 1 || static_cast<std::size_t>(k) > o.outs.size() || !o.outs[k - 1].present) {
        bad(c, "no output " + std::to_string(k));
        continue;
      }
      const Out& got = o.outs[k - 1];
      if (got.m != want.m || got.n != want.n) {
        bad(c, "output " + std::to_string(k) + " is " + shape(got.m, got.n) + ", want " +
                   shape(want.m, want.n));
        continue;
      }
      if (got.dims != want.dims) {
        bad(c, "output " + std::to_string(k) + " has dimensions" +
                   (got.dims.empty() ? " " + shape(got.m, got.n) : dims_text(got.dims)) +
                   ", want" + (want.dims.empty() ? " " + shape(want.m, want.n) : dims_text(want.dims)));
        continue;
      }
      if (got.complex != want.complex) {
        bad(c, "output " + std::to_string(k) + (got.complex ? " is complex" : " is real"));
        continue;
      }
      // "nan" in the table matches any NaN; a NaN written as bits must come back as is.
      auto same = [](double g, double w) {
        const std::uint64_t wb = bits_of(w) & ~(1ull << 63);
        return bits_of(g) == bits_of(w) || (wb == 0x7ff8000000000000ull && std::isnan(g));
      };
      for (std::size_t i = 0; i < want.re.size(); ++i) {
        const bool re_ok = same(got.re[i], want.re[i]);
        const bool im_ok = !want.complex || same(got.im[i], want.im[i]);
        if (!re_ok || !im_ok) {
          char msg[200];
          std::snprintf(msg, sizeof msg, "output %d element %zu is %.17g%s, want %.17g", k, i + 1,
                        !re_ok ? got.re[i] : got.im[i], !re_ok ? "" : " (imaginary part)",
                        !re_ok ? want.re[i] : want.im[i]);
          bad(c, msg);
          break;
        }
      }
    }
  }
  std::printf("%s: %zu cases, %d failed\n", results.c_str(), table.cases.size(), failures);
  return failures == 0 ? 0 : 1;
}

// ---- compare -------------------------------------------------------------------------

// Distance in representable doubles (both finite, not NaN): the bit patterns mapped onto
// one ascending unsigned scale, so that -0 and +0 are neighbours.
double ulps_between(double a, double b) {
  auto ordered = [](double v) {
    const std::uint64_t i = bits_of(v);
    return (i >> 63) != 0 ? ~i : i | 0x8000000000000000ull;
  };
  const std::uint64_t x = ordered(a), y = ordered(b);
  return static_cast<double>(x > y ? x - y : y - x);
}

struct Stats {
  int cases = 0, failed = 0;
  long values = 0, differing = 0;
  const Tolerance* rule = nullptr;  // null: bit for bit
  double worst = 0, part = 0, value = 0;  // largest distance by the rule, in ulps of the
                                          // larger part, in ulps of the value itself
  std::string worst_where, part_where, value_where;  // the cases they come from
};

void note(double d, const std::string& where, double& max, std::string& max_where) {
  if (d > max) {
    max = d;
    max_where = where;
  }
}

int compare(const Table& table, const std::string& file_a, const std::string& file_b,
            const std::string& only, bool all_exact) {
  const auto a_all = read_results(file_a);
  const auto b_all = read_results(file_b);
  // One line of statistics per rule: per function, and per labelled group that has a rule
  // of its own.
  std::map<std::string, Stats> stats;
  std::vector<std::string> order;
  std::string key;
  auto bad = [&](const Case& c, const std::string& what) {
    ++stats[key].failed;
    std::printf("DIFFER %s %s (line %d): %s\n", c.function.c_str(), c.label.c_str(), c.line,
                what.c_str());
  };
  for (const Case& c : table.cases) {
    if (!only.empty() && c.function != only) continue;
    const Tolerance* rule = tolerance_for(table, c, key);
    if (all_exact || c.exact) rule = nullptr;
    if (stats.count(key) == 0) {
      order.push_back(key);
      stats[key].rule = all_exact ? nullptr : rule;
    }
    Stats& st = stats[key];
    if (rule != nullptr) st.rule = rule;  // a case marked exact does not set the line's rule
    auto ia = a_all.find(c.function + " " + c.label);
    auto ib = b_all.find(c.function + " " + c.label);
    if (ia == a_all.end() || ib == b_all.end()) {
      bad(c, "missing from a results file");
      continue;
    }
    const Outcome& a = ia->second;
    const Outcome& b = ib->second;
    if (a.not_built || b.not_built) {
      bad(c, std::string("not built for ") + (a.not_built ? file_a : file_b));
      continue;
    }
    ++st.cases;
    if (a.inputs != b.inputs) {
      bad(c, "the two builds read the table into different inputs");
      continue;
    }
    if (a.status != b.status || a.id != b.id) {
      bad(c, a.status + " " + a.id + " against " + b.status + " " + b.id);
      continue;
    }
    if (a.message != b.message)
      bad(c, "messages differ: '" + a.message + "' against '" + b.message + "'");
    if (a.status != "ok") continue;
    if (a.outs.size() != b.outs.size()) {
      bad(c, "different numbers of outputs");
      continue;
    }
    // The scale of element i: the largest magnitude at position i among the case's
    // outputs in both builds, so the real and the imaginary part of one complex result
    // (two outputs, or one complex output) are judged against the larger of the two.
    std::vector<double> scale;
    double largest = 0;
    for (const auto* side : {&a, &b})
      for (const Out& o : side->outs)
        for (const auto* part : {&o.re, &o.im}) {
          if (scale.size() < part->size()) scale.resize(part->size(), 0.0);
          for (std::size_t i = 0; i < part->size(); ++i)
            if (std::isfinite((*part)[i])) {
              scale[i] = std::max(scale[i], std::fabs((*part)[i]));
              largest = std::max(largest, std::fabs((*part)[i]));
            }
        }
    for (std::size_t k = 0; k < a.outs.size(); ++k) {
      const Out& x = a.outs[k];
      const Out& y = b.outs[k];
      if (x.present != y.present || x.cls != y.cls || x.m != y.m || x.n != y.n || x.dims != y.dims ||
          x.complex != y.complex || x.re.size() != y.re.size() || x.im.size() != y.im.size()) {
        bad(c, "output " + std::to_string(k + 1) + " differs in class or shape");
        continue;
      }
      auto value = [&](double u, double v, std::size_t i, const char* part) {
        ++st.values;
        if (bits_of(u) == bits_of(v)) return;
        ++st.differing;
        double by_part = HUGE_VAL, by_value = HUGE_VAL, worst = HUGE_VAL;
        if (std::isnan(u) && std::isnan(v)) {
          // Two NaNs agree where values may differ at all; their bits come from the
          // order of operations that produced them (the table of cases pins those).
          by_part = by_value = worst = rule == nullptr ? HUGE_VAL : 0;
        } else if (std::isfinite(u) && std::isfinite(v)) {
          const double diff = std::fabs(u - v);
          by_part = diff / (std::nextafter(scale[i], HUGE_VAL) - scale[i]);
          by_value = ulps_between(u, v);
          switch (rule == nullptr ? Metric::Value : rule->metric) {
            case Metric::Part:
              worst = by_part;
              break;
            case Metric::Value:
              worst = by_value;
              break;
            case Metric::Abs:
              worst = diff / 0x1p-52;
              break;
            case Metric::Largest:
              worst = diff / (std::nextafter(largest, HUGE_VAL) - largest);
              break;
          }
        }
        note(worst, c.label, st.worst, st.worst_where);
        note(by_part, c.label, st.part, st.part_where);
        note(by_value, c.label, st.value, st.value_where);
        if (rule == nullptr || !(worst <= rule->amount)) {
          char msg[300];
          std::snprintf(msg, sizeof msg,
                        "output %zu element %zu%s: %.17g against %.17g (%.3g ulps, %.3g ulps of "
                        "the larger part %.3g, %.3g by the rule)",
                        k + 1, i + 1, part, u, v, by_value, by_part, scale[i], worst);
          bad(c, msg);
        }
      };
      for (std::size_t i = 0; i < x.re.size(); ++i) value(x.re[i], y.re[i], i, "");
      for (std::size_t i = 0; i < x.im.size(); ++i) value(x.im[i], y.im[i], i, " (imaginary part)");
    }
  }
  int failed = 0;
  for (const std::string& f : order) {
    const Stats& st = stats[f];
    failed += st.failed;
    if (st.cases == 0) {
      std::printf("%-34s not compared: not built in both\n", f.c_str());
      continue;
    }
    char rule[120] = "bit for bit";
    if (st.rule != nullptr)
      std::snprintf(rule, sizeof rule, "within %.6g %s", st.rule->amount, metric_name(st.rule->metric));
    char worst[160] = "";
    if (st.rule != nullptr)
      std::snprintf(worst, sizeof worst, "largest %.4g %s%s%s; ", st.worst,
                    metric_name(st.rule->metric), st.worst_where.empty() ? "" : " in ",
                    st.worst_where.c_str());
    std::printf(
        "%-34s %4d cases, %7ld values, %6ld differ; %s(%.4g ulps of the element's larger part%s%s, "
        "%.4g ulps of the value%s%s); rule: %s; %s\n",
        f.c_str(), st.cases, st.values, st.differing, worst, st.part,
        st.part_where.empty() ? "" : " in ", st.part_where.c_str(), st.value,
        st.value_where.empty() ? "" : " in ", st.value_where.c_str(), rule,
        st.failed == 0 ? "agree" : "DISAGREE");
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "run" && argc == 4) return run(read_table(argv[2]), argv[3]);
    if (mode == "check" && argc == 4) return check(read_table(argv[2]), argv[3]);
    if (mode == "compare" && argc >= 5 && argc <= 7) {
      std::string only;
      bool exact = false;
      for (int k = 5; k < argc; ++k) {
        if (std::string(argv[k]) == "exact")
          exact = true;
        else
          only = argv[k];
      }
      return compare(read_table(argv[2]), argv[3], argv[4], only, exact);
    }
    std::fprintf(stderr,
                 "usage: case_runner run CASES RESULTS\n"
                 "       case_runner check CASES RESULTS\n"
                 "       case_runner compare CASES RESULTS_A RESULTS_B [FUNCTION] [exact]\n");
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "case_runner: %s\n", e.what());
    return 2;
  }
}
