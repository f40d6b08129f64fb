// portfolio_loop FILE ROUNDS: the C side of the Python batch benchmark. Reads a batch of
// portfolios (uint64 batch, uint32 n, then a, w as batch-by-n doubles row-major and x as
// batch doubles), computes each portfolio's distribution with one call of the factor
// kernel, the loop a C caller would write, and prints the fastest round in seconds and a
// checksum of the results (so that the work cannot be left out).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "distributions/factor_default_pmf.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: portfolio_loop FILE ROUNDS\n");
    return 2;
  }
  std::FILE* f = std::fopen(argv[1], "rb");
  if (f == nullptr) return 1;
  std::uint64_t batch = 0;
  std::uint32_t n = 0;
  if (std::fread(&batch, sizeof batch, 1, f) != 1 || std::fread(&n, sizeof n, 1, f) != 1) return 1;
  std::vector<double> a(batch * n), w(batch * n), x(batch), dist(batch * (n + 1)), p(n);
  const bool ok = std::fread(a.data(), sizeof(double), a.size(), f) == a.size() &&
                  std::fread(w.data(), sizeof(double), w.size(), f) == w.size() &&
                  std::fread(x.data(), sizeof(double), x.size(), f) == x.size();
  std::fclose(f);
  if (!ok) return 1;
  const int rounds = std::atoi(argv[2]);
  double fastest = 1e300;
  for (int r = 0; r < rounds; ++r) {
    const auto s = std::chrono::steady_clock::now();
    for (std::uint64_t b = 0; b < batch; ++b)
      factor_default_pmf(dist.data() + b * (n + 1), a.data() + b * n, w.data() + b * n,
                            &x[b], n, p.data());
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - s).count();
    if (t < fastest) fastest = t;
  }
  double sum = 0.0;
  for (double d : dist) sum += d;
  std::printf("%.9f %.17g\n", fastest, sum);
  return 0;
}
