// For each query, the 1-based position of the last reference value not above it (never
// below 1), by one backward walk over both sorted vectors together. Needs n >= 1.
#pragma once

#include <cstdint>

void preceding_index(double* position, const double* ref, const double* queries,
                     std::uint32_t n, std::uint32_t q);
