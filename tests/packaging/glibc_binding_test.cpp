// The C-library bindings of glibc_symbols.h give the default version's results bit for bit.
// Each math binding there names an older entry point (so the deliverables load on older
// glibc releases); this compares that entry point with the current default version of
// the same function, both looked up in this machine's libm, over special values and a
// sweep of arguments, NaN and infinities included.
#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Binding {
  std::string name, target, version;
};

// Every `.symver NAME,TARGET@VERSION` directive of the header.
std::vector<Binding> bindings_in(const char* header) {
  std::ifstream in(header);
  std::vector<Binding> out;
  const std::string directive = ".symver ";
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find(directive);
    if (at == std::string::npos) continue;
    const std::size_t start = at + directive.size();
    const std::size_t comma = line.find(',', start);
    const std::size_t sign = line.find('@', comma);
    const std::size_t end = line.find('"', sign);
    if (comma == std::string::npos || sign == std::string::npos || end == std::string::npos)
      continue;
    out.push_back({line.substr(start, comma - start), line.substr(comma + 1, sign - comma - 1),
                   line.substr(sign + 1, end - sign - 1)});
  }
  return out;
}

std::uint64_t bits(double x) {
  std::uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

double from_bits(std::uint64_t u) {
  double x;
  std::memcpy(&x, &u, sizeof x);
  return x;
}

std::vector<double> arguments() {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> xs = {0.0, -0.0, 1.0, -1.0, inf, -inf, from_bits(0x7ff8000000000000),
                            from_bits(0xfff8000000000000), from_bits(0x7ff0000000000001),
                            from_bits(0x7ff4000000000123), from_bits(1), from_bits(0x800fffffffffffff),
                            std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                            -std::numeric_limits<double>::max(), 709.782712893384, 709.8, -745.13,
                            -745.14, -708.4, 1e-300, -1e-300};
  std::uint64_t s = 0x9e3779b97f4a7c15u;
  for (int i = 0; i < 1000000; ++i) {
    s ^= s << 13; s ^= s >> 7; s ^= s << 17;
    xs.push_back(from_bits(s));                                           // any class
    xs.push_back(static_cast<double>(static_cast<std::int64_t>(s)) * 0x1p-53);  // |x| < 1024
  }
  return xs;
}

// Functions of one double argument that a binding may name.
bool unary_math(const std::string& name) {
  static const char* const names[] = {"exp", "exp2", "expm1", "log", "log2", "log10", "log1p"};
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

TEST(GlibcBinding, MathEntryPointsMatchTheDefaultVersionsBitForBit) {
  const std::vector<Binding> all = bindings_in(MEX_GLIBC_SYMBOLS_HEADER);
  ASSERT_FALSE(all.empty()) << "no .symver binding read from " << MEX_GLIBC_SYMBOLS_HEADER;
  void* libm = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(libm, nullptr) << dlerror();
  const std::vector<double> xs = arguments();
  for (const Binding& b : all) {
    if (!unary_math(b.name)) continue;
    using Fn = double (*)(double);
    const auto current = reinterpret_cast<Fn>(dlsym(libm, b.name.c_str()));
    const auto bound =
        reinterpret_cast<Fn>(dlvsym(libm, b.target.c_str(), b.version.c_str()));
    ASSERT_NE(current, nullptr) << b.name;
    ASSERT_NE(bound, nullptr) << b.target << "@" << b.version << " is not in this libm";
    for (double x : xs) {
      const double want = current(x), got = bound(x);
      ASSERT_EQ(bits(got), bits(want))
          << b.name << " bound to " << b.target << "@" << b.version << ", argument bits 0x"
          << std::hex << bits(x);
    }
  }
  dlclose(libm);
}

}  // namespace
