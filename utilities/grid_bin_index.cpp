#include "utilities/grid_bin_index.h"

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

void grid_bin_index(std::int32_t* idx, const double* step, const double* breaks,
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

namespace {

// The piece-index pass state: how many of the breaks first, breaks[1 .. n-2] point x
// passes on from counter i.
inline std::uint32_t advance(std::uint32_t i, double x, const double* breaks, std::uint32_t n) {
  while (i < n) {
    const double b = i == 0 ? grid_first_break : breaks[i];
    if (!(x > b - grid_break_tolerance)) break;
    ++i;
  }
  return i;
}

}  // namespace

void grid_piece_index_range(std::int32_t* idx, const double* step, const double* breaks,
                            std::int32_t count, std::uint32_t n, std::int32_t begin,
                            std::int32_t end) {
  if (count <= 0 || n < 2 || begin >= end) return;
  const double h = step[0];
  const std::uint32_t last = n - 1;  // as in grid_piece_index: the last break left out
  const double x0 = static_cast<double>(begin) * h;
  // The first counter the test fails at, as if the breaks were sorted; the first range
  // starts where the forward pass does.
  std::uint32_t lo = 0, hi = begin == 0 ? 0 : last;
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    const double b = mid == 0 ? grid_first_break : breaks[mid];
    if (x0 > b - grid_break_tolerance)
      lo = mid + 1;
    else
      hi = mid;
  }
  std::uint32_t i = lo;
  for (std::int32_t j = begin; j < end; ++j) {
    i = advance(i, static_cast<double>(j) * h, breaks, last);
    idx[j] = static_cast<std::int32_t>(i);
  }
}

void grid_piece_index_join(std::int32_t* idx, const double* step, const double* breaks,
                           std::int32_t count, std::uint32_t n, std::int32_t chunk) {
  if (count <= 0 || n < 2) return;
  const double h = step[0];
  const std::uint32_t last = n - 1;
  // The first range started from counter 0 at point 0, as the forward pass does. Below
  // `done` every index is the forward pass's; from an index that agrees with it on, its
  // range agrees too, since both then follow the same steps.
  std::int32_t done = chunk;
  for (std::int32_t r = chunk; r > 0 && r < count; r = count - r > chunk ? r + chunk : count) {
    if (r < done) continue;
    std::uint32_t i = static_cast<std::uint32_t>(idx[r - 1]);
    std::int32_t j = r;
    for (; j < count; ++j) {
      i = advance(i, static_cast<double>(j) * h, breaks, last);
      if (static_cast<std::int32_t>(i) == idx[j]) break;
      idx[j] = static_cast<std::int32_t>(i);
    }
    done = j + 1;
  }
  for (std::int32_t j = 0; j < count && idx[j] == 0; ++j) idx[j] = 1;
}
