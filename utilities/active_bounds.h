// First element of sorted x at or above lo - 1e-10, and the last one after it at or
// below hi + 1e-10, as 1-based positions (0: none). `first` must read 0 on entry. The
// bounds lo and hi by pointer (one double each), as the kernel interface has them.
#pragma once

#include <cstdint>

void active_bounds(const double* x, const double* lo, const double* hi, double* first,
                   double* last, std::uint32_t n);
