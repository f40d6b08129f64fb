// What the C library's variant does to the bits: writes the results of exp, log, sin,
// cos and acos on fixed random arguments, and of cirjump_cf_c over the plane, to a file;
// compares two such files. glibc picks its variant of these functions by processor
// feature, and GLIBC_TUNABLES can turn features off, so
//   libm_variant write a.bin
//   GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA,-AVX512F,-AVX512DQ,-FMA4 libm_variant write b.bin
//   libm_variant compare a.bin b.bin
// shows how many results move between two machines that differ only in that.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "transforms/cirjump_cf.h"

namespace {

constexpr std::size_t count = 1000000;

double uniform(std::mt19937_64& g, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(g);
}
// Spread evenly over the binades between lo and hi (powers of two), drawn without a
// library function, so both runs have the same arguments.
double log_uniform(std::mt19937_64& g, double lo, double hi) {
  const int elo = std::ilogb(lo), ehi = std::ilogb(hi);
  for (;;) {
    const int e = std::uniform_int_distribution<int>(elo, ehi)(g);
    const double v = std::ldexp(uniform(g, 1, 2), e);
    if (v >= lo && v <= hi) return v;
  }
}

struct Section {
  const char* name;
  std::size_t parts;  // doubles per result (2 for a complex one)
};
const Section sections[] = {{"exp, x in [-40, 5]", 1},        {"log, x in [1e-8, 1e8]", 1},
                            {"sin, x in [-60, 60]", 1},       {"cos, x in [-60, 60]", 1},
                            {"acos, x in [-1, 1]", 1},
                            {"cirjump_cf_c, plane -5 <= Re u <= 0, |Im u| <= 50", 2}};

std::vector<double> results() {
  std::vector<double> out;
  std::mt19937_64 g(20261225);
  std::vector<double> x(count);
  auto run = [&](double lo, double hi, bool log_scale, double (*f)(double)) {
    for (double& v : x) v = log_scale ? log_uniform(g, lo, hi) : uniform(g, lo, hi);
    for (double v : x) out.push_back(f(v));
  };
  run(-40, 5, false, [](double v) { return std::exp(v); });
  run(1e-8, 1e8, true, [](double v) { return std::log(v); });
  run(-60, 60, false, [](double v) { return std::sin(v); });
  run(-60, 60, false, [](double v) { return std::cos(v); });
  run(-1, 1, false, [](double v) { return std::acos(v); });
  // The accuracy suite's model ranges: x0, kappa, theta, sigma, l, mu, T.
  for (std::size_t i = 0; i < count; ++i) {
    const double x0 = log_uniform(g, 1e-3, 0.2), kappa = log_uniform(g, 0.05, 3),
                 theta = log_uniform(g, 1e-3, 0.1), sigma = log_uniform(g, 0.01, 0.5),
                 l = uniform(g, 0, 2), mu = uniform(g, 0, 0.3), T = log_uniform(g, 0.25, 30);
    const double ure = uniform(g, -5, 0), uim = uniform(g, -50, 50);
    double re = 0, im = 0;
    cirjump_cf(&re, &im, &ure, &uim, &x0, &kappa, &theta, &sigma, &l, &mu, &T);
    out.push_back(re);
    out.push_back(im);
  }
  return out;
}

bool read(const char* path, std::vector<double>& v) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  double d;
  while (std::fread(&d, sizeof d, 1, f) == 1) v.push_back(d);
  std::fclose(f);
  return true;
}

std::uint64_t bits(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "write" && argc == 3) {
    const std::vector<double> v = results();
    FILE* f = std::fopen(argv[2], "wb");
    if (f == nullptr || std::fwrite(v.data(), sizeof(double), v.size(), f) != v.size()) return 1;
    return std::fclose(f) == 0 ? 0 : 1;
  }
  if (mode == "compare" && argc == 4) {
    std::vector<double> a, b;
    if (!read(argv[2], a) || !read(argv[3], b) || a.size() != b.size()) {
      std::fprintf(stderr, "libm_variant: cannot compare %s and %s\n", argv[2], argv[3]);
      return 1;
    }
    std::size_t at = 0;
    for (const Section& s : sections) {
      std::size_t changed = 0;
      double worst = 0;
      for (std::size_t i = 0; i < count; ++i, at += s.parts) {
        bool differs = false;
        double diff = 0, size = 0;
        for (std::size_t k = 0; k < s.parts; ++k) {
          differs = differs || bits(a[at + k]) != bits(b[at + k]);
          diff += (a[at + k] - b[at + k]) * (a[at + k] - b[at + k]);
          size += a[at + k] * a[at + k];
        }
        if (!differs) continue;
        ++changed;
        if (size > 0) worst = std::fmax(worst, std::sqrt(diff / size));
      }
      std::printf("%-52s %8zu of %zu results differ (%.4f %%), by up to %.2g relative\n",
                  s.name, changed, count, 100.0 * double(changed) / double(count), worst);
    }
    return 0;
  }
  std::fprintf(stderr, "usage: libm_variant write FILE | compare FILE_A FILE_B\n");
  return 2;
}
