// Piecewise-cubic evaluation on the uniform grid x_j = (double)j * h: point j uses piece
// k = idx[j] - 1, P_k(x) = ((a_k0 d + a_k1) d + a_k2) d + a_k3 with d = x - breaks[k].
#pragma once

#include <cstdint>

// out[0 .. count-1] <- curve values. coefs is column-major with n - 1 rows (coefficient c
// of piece k at k + (n - 1) c, cubic first); every idx[j] must lie in 1 .. n - 1.
// Only step[0] is read.
void grid_poly3_c2(const double* step, double* out, const double* breaks, const double* coefs,
                   const std::int32_t* idx, std::int32_t count, std::int32_t n);
