// In place on len doubles: clip negatives to 0, force a single peak at the first largest
// value by running minima outward from it, then scale by 1 / (sum * step). The step by
// pointer, as the kernel interface has it: only step[0] is read.
#pragma once

#include <cstdint>

void density_tidy(double* y, const double* step, std::uint32_t len);
