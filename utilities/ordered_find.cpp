#include "utilities/ordered_find.h"

#include <cstdint>

void ordered_find(double* found, double* pos, const double* a, const double* b, double la,
                  double lb) {
  if (!(la > 0)) return;
  std::uint32_t i = 0;
  for (std::uint32_t j = 0; static_cast<double>(j) < la; ++j) {
    found[j] = 0.0;
    pos[j] = 0.0;
    const double q = a[j];
    // Tolerance off the query, then a strict test: NaN ends the advance.
    while (static_cast<double>(i) < lb && (q - 1e-10) > b[i]) ++i;
    if (static_cast<double>(i) < lb) {
      const double d = q - b[i];
      if (d < 1e-10 && d > -1e-10) {
        found[j] = 1.0;
        pos[j] = static_cast<double>(i) + 1.0;
      }
    }
    // No advance after a match: the next query may match the same reference value.
  }
}
