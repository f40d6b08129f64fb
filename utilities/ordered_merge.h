// Union of two sorted vectors in one merge pass: a value of a and a value of b within
// 1e-10 of each other enter once, as the value of a.
#pragma once

#include <cstdint>

// merged[0 .. *count-1] <- the union; merged needs room for la + lb values and *count,
// la + lb at most, must fit in 32 bits.
void ordered_merge(double* merged, std::uint32_t* count, const double* a, const double* b,
                   std::uint32_t la, std::uint32_t lb);
