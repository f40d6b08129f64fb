// Distribution of the number of defaults given the common factor value *x: name i
// defaults with probability 1 - w[i] * exp(-a[i] * x), names independently; banded as in
// banded_default_pmf. dist receives n + 1 doubles; p is scratch of n doubles (contents on
// entry irrelevant, probabilities on return). x by pointer, as the kernel interface has it.
#pragma once

#include <cstdint>

void factor_default_pmf(double* dist, const double* a, const double* w, const double* x,
                        std::uint32_t n, double* p);
