// In place on len doubles: clip negatives to 0, force a single peak at the first largest
// value by running minima outward from it, then scale by 1 / (sum * step).
#pragma once

#include <cstdint>

void density_tidy_c(double* y, const double* step, std::uint32_t len);
