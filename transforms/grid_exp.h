// The complex exponential of R_j + i I_j over a grid of values, parts in separate arrays.
#pragma once

#include <cstdint>

// z_re[j] <- e cos(I_j), z_im[j] <- e sin(I_j) with e = exp(R_j) evaluated once, for
// j < count; no special case for any value.
void grid_exp(double* z_re, double* z_im, const double* r, const double* im, std::int32_t count);
