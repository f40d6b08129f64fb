// The complex exponential of R_j + i I_j over a grid of values, parts in separate arrays.
#pragma once

#include <cstddef>
#include <cstdint>

// z_re[j] <- e cos(I_j), z_im[j] <- e sin(I_j) with e = exp(R_j) evaluated once, for
// j < count; no special case for any value.
void grid_exp(double* z_re, double* z_im, const double* r, const double* im, std::int32_t count);

// The same with the parts of z_j at z_re[j * stride] and z_im[j * stride] (stride 2 with
// z_im = z_re + 1 writes interleaved complex values).
void grid_exp_strided(double* z_re, double* z_im, std::ptrdiff_t stride, const double* r,
                      const double* im, std::int32_t count);
