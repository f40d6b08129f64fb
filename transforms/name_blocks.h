// The worker split both per-name transforms use: units of one name by up to
// mgf_block_columns columns, handed out in ranges of at least about 512 cells.
#pragma once

#include <cstddef>
#include <cstdint>

#include "parallel/parallel.h"

// How the per-name transforms cut their work: units of one name by up to mgf_block_columns
// times, a worker for every mgf_cells_per_worker name-by-time cells (about 40 ns each).
inline constexpr std::int32_t mgf_block_columns = 256;
inline constexpr std::uint64_t mgf_cells_per_worker = 4096;

// Runs b.block(i, i + 1, j0, j1) over every block of the m-by-ncols result on w workers.
template <class Blocks>
void for_name_blocks(const Blocks& b, std::int32_t m, std::int32_t ncols, unsigned w) {
  const std::int32_t blocks = (ncols + mgf_block_columns - 1) / mgf_block_columns;
  auto body = [&b, blocks, ncols](std::size_t begin, std::size_t end, unsigned) {
    for (std::size_t unit = begin; unit < end; ++unit) {
      const std::int32_t i = static_cast<std::int32_t>(unit / blocks);
      const std::int32_t j0 = static_cast<std::int32_t>(unit % blocks) * mgf_block_columns;
      const std::int32_t j1 = ncols - j0 > mgf_block_columns ? j0 + mgf_block_columns : ncols;
      b.block(i, i + 1, j0, j1);
    }
  };
  const std::size_t units = static_cast<std::size_t>(m) * static_cast<std::size_t>(blocks);
  const std::int32_t per_unit = ncols < mgf_block_columns ? ncols : mgf_block_columns;
  par::for_ranges(w, units, par::chunk_for(w, units, 1 + 512 / static_cast<std::size_t>(per_unit)),
                  body);
}
