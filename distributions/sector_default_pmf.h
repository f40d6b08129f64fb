// Distribution of the number of defaults given the common factor value *x, with one
// two-point factor per sector mixed out: name i of sector s defaults with probability
// 1 - w[i] * exp(-a[i] * x - y * c[i]), y = ya[s] or yb[s] with probability 1/2 each,
// independently across sectors. Exact convolution, no band.
//
// sector[i] holds whole numbers 1..nsec in ascending order (names of one sector are
// contiguous); with nsec = 0 the result is (1, 0, ..., 0) and sector, ya, yb are not
// read. dist receives n + 1 doubles. Scratch: pa, pb of n doubles, ta, tb of n + 1.
// x by pointer, as the kernel interface has it.
#pragma once

#include <cstdint>

void sector_default_pmf_c(double* dist, const double* a, const double* w, const double* x,
                          std::uint32_t n, std::uint32_t nsec, const double* sector,
                          const double* c, const double* ya, const double* yb, double* pa,
                          double* pb, double* ta, double* tb);
