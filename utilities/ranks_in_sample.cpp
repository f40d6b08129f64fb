#include "utilities/ranks_in_sample.h"

#include <cstdint>

void ranks_in_sample(const double* sample, const double* queries, double* ranks, double n,
                     double q) {
  const std::uint64_t ns = static_cast<std::uint64_t>(n);
  const std::uint64_t qs = static_cast<std::uint64_t>(q);
  std::uint64_t k = 0;  // sample values passed so far, shared by every later query
  for (std::uint64_t j = 0; j < qs; ++j) {
    const double t = queries[j] - 1e-10;
    // Strict; a NaN on either side stops the advance.
    while (k < ns && sample[k] < t) ++k;
    const double r = static_cast<double>(k) + 0.5;
    ranks[j] = r < 1.0 ? 1.0 : r;
  }
}
