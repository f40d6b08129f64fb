// Running maximum along each row of an m-by-n column-major matrix: peak(i, c) is x(i, c)
// when x(i, c) > peak(i, c - 1), else peak(i, c - 1). Input before output.
#pragma once

#include <cstdint>

void running_peak(const double* x, double* peak, std::uint32_t m, std::uint32_t n);
