// The bin pass over a uniform grid x_j = (double)j * h, j = 0 .. count - 1: for each point,
// how many breaks the single forward counter has passed, a break b counting once
// x_j > b - 3e-11. One source for every deliverable that places grid points among breaks.
#pragma once

#include <cstdint>

// Subtracted from a break before the strict comparison with a grid point.
inline constexpr double grid_break_tolerance = 3e-11;
// Stands in for the first break of a curve so that every point above it lands in the
// first piece (-1e20 - 3e-11 rounds back to -1e20).
inline constexpr double grid_first_break = -1e20;

// idx[0 .. count-1] <- bin indices in 0 .. n; nothing is written when count <= 0.
// Only step[0] is read. A NaN point or break ends the advance for that point.
void grid_bin_index(std::int32_t* idx, const double* step, const double* breaks,
                    std::int32_t count, std::uint32_t n);

// Piece numbers plus one, in 1 .. n - 1, for evaluating a curve of n >= 2 breaks: the bin
// pass with grid_first_break tested in place of breaks[0]. Points past the last break
// keep the last piece and points the first test rejects (at or below -1e20, or NaN)
// take the first piece; elsewhere the indices are exactly those of the bin pass.
void grid_piece_index(std::int32_t* idx, const double* step, const double* breaks,
                      std::int32_t count, std::uint32_t n);

// grid_piece_index in pieces that can run at once: each range of points [begin, end)
// starts from the counter a sorted breaks vector gives at its first point (found by
// bisection) and then runs the forward pass; grid_piece_index_join, after every range is
// done, walks each range start whose guess was not the forward pass's counter forward
// from the true one until the two agree. Together they give exactly grid_piece_index's
// indices for any breaks and step: for sorted breaks and h >= 0 the guesses are exact and
// the join checks one point per range; otherwise the join recomputes what differs.
// Ranges must start at multiples of `chunk`.
void grid_piece_index_range(std::int32_t* idx, const double* step, const double* breaks,
                            std::int32_t count, std::uint32_t n, std::int32_t begin,
                            std::int32_t end);
void grid_piece_index_join(std::int32_t* idx, const double* step, const double* breaks,
                           std::int32_t count, std::uint32_t n, std::int32_t chunk);
