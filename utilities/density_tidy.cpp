#include "utilities/density_tidy.h"

#include <cstdint>

void density_tidy(double* y, const double* step, std::uint32_t len) {
  if (len == 0) return;

  // Clip and find the peak: the first strict improvement over a best that starts at 0,
  // so a NaN is never the peak and p stays 0 when nothing is positive. A NaN and a -0
  // pass the clip unchanged.
  double best = 0.0;
  std::uint32_t p = 0;
  for (std::uint32_t i = 0; i < len; ++i) {
    if (y[i] < 0) y[i] = 0;
    if (y[i] > best) {
      p = i;
      best = y[i];
    }
  }

  // Rise before the peak, from p - 1 down to 0: nothing lies before a peak that is the
  // first element, which stays as it is. With no positive value there is no peak (every
  // result is NaN) and the pass runs once from the first element, as it always has; a
  // single element has no neighbour. The neighbour is taken whenever the test fails, so
  // NaN is replaced or copied outward.
  const std::uint32_t rise = p > 0 ? p : best > 0 || len < 2 ? 0 : 1;
  for (std::uint32_t c = rise; c-- > 0;) y[c] = y[c] < y[c + 1] ? y[c] : y[c + 1];
  // The sum runs strictly from the first element to the last. Up to the peak the values
  // are final; after it each is added as soon as the fall pass has set it.
  double s = 0.0;
  for (std::uint32_t i = 0; i <= p; ++i) s += y[i];
  for (std::uint32_t c = p + 1; c < len; ++c) {
    y[c] = y[c] < y[c - 1] ? y[c] : y[c - 1];
    s += y[c];
  }
  // Multiply by the reciprocal of the rounded product; never divide element by element.
  const double prod = s * step[0];
  const double f = 1.0 / prod;
  for (std::uint32_t i = 0; i < len; ++i) y[i] = f * y[i];
}
