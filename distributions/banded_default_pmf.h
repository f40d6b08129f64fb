// Poisson-binomial recursions over default counts. Both update a distribution in place,
// one name at a time, from the highest count down, so each step reads only values from
// before the name was added.
#pragma once

#include <cstdint>

// dist[0..n] = distribution of the number of defaults among n independent names with
// default probabilities p[0..n-1], kept inside the band of the lowest L + 1 counts,
// L = min(n, trunc(S + 8 + 8 sqrt(S))), S = sum of p; dist[L+1..n] are 0. dist needs no
// initialisation. No allocation.
void banded_default_pmf(const double* p, double* dist, std::uint32_t n);

// Convolves `count` more names with probabilities p[0..count-1] into the running
// distribution dist, which already holds `offset` names (dist[offset+1..] are 0 on
// entry). Exact: no band.
void convolve_default_pmf(const double* p, double* dist, std::uint32_t count, std::uint32_t offset);
