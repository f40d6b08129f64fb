#include "utilities/grid_bin_index_c2.h"

namespace {

// first is tested in place of breaks[0]; breaks[0] itself is never read through it.
template <bool ReplaceFirst>
inline void bin_pass(std::int32_t* idx, double h, const double* breaks, double first,
                     std::int32_t count, std::uint32_t n) {
  std::uint32_t i = 0;
  for (std::int32_t j = 0; j < count; ++j) {
    // One rounded product per point, never a running sum of steps.
    const double x = static_cast<double>(j) * h;
    while (i < n) {
      const double b = (ReplaceFirst && i == 0) ? first : breaks[i];
      // Tolerance off the break first, then a strict test: NaN stops the advance.
      if (!(x > b - grid_break_tolerance)) break;
      ++i;
    }
    idx[j] = static_cast<std::int32_t>(i);
  }
}

}  // namespace

void grid_bin_index_c2(std::int32_t* idx, const double* step, const double* breaks,
                       std::int32_t count, std::uint32_t n) {
  if (count <= 0) return;
  bin_pass<false>(idx, step[0], breaks, 0.0, count, n);
}

void grid_piece_index(std::int32_t* idx, const double* step, const double* breaks,
                      std::int32_t count, std::uint32_t n) {
  if (count <= 0 || n < 2) return;
  // Leaving the last break out of the pass caps every index at n - 1, the last piece,
  // and changes no index below it: the counter moves forward only.
  bin_pass<true>(idx, step[0], breaks, grid_first_break, count, n - 1);
  // Index 0 can only head the vector, for points rejected by the first test.
  for (std::int32_t j = 0; j < count && idx[j] == 0; ++j) idx[j] = 1;
}
