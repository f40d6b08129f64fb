// Distribution of the number of defaults given the common factor value *x, with one
// two-point factor per sector mixed out: name i of sector s defaults with probability
// 1 - w[i] * exp(-a[i] * x - y * c[i]), y = ya[s] or yb[s] with probability 1/2 each,
// independently across sectors. Exact convolution, no band.
//
// sector[i] is name i's 0-based sector, below nsec and ascending (names of one sector
// are contiguous), as sector_indices makes it; with nsec = 0 the result is (1, 0, ..., 0)
// and sector, ya, yb are not read. dist receives n + 1 doubles. Scratch: pa, pb of n
// doubles, ta, tb of n + 1. x by pointer, as the kernel interface has it.
#pragma once

#include <cstdint>

void sector_default_pmf(double* dist, const double* a, const double* w, const double* x,
                        std::uint32_t n, std::uint32_t nsec, const std::uint32_t* sector,
                        const double* c, const double* ya, const double* yb, double* pa,
                        double* pb, double* ta, double* tb);

// What sector_indices found wrong with the caller's sector numbers.
struct SectorFault {
  enum Kind { none, not_a_sector, unsorted } kind = none;
  std::uint32_t at = 0;  // 0-based position of the first bad number
  double value = 0.0;    // that number, as it was read
};

// The caller's sector numbers (whole numbers 1..nsec, ascending) as 0-based indices in
// `index`, each number read once, so that the kernel indexes only with what was checked
// even if the caller's array changes meanwhile. Stops at the first number out of range
// or not whole, or below the one before it.
SectorFault sector_indices(const double* sector, std::uint32_t n, std::uint32_t nsec,
                           std::uint32_t* index);
