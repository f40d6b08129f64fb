// Default-count distributions of many portfolios in one call: the per-portfolio kernels
// run once per portfolio, portfolios shared out over worker threads. A portfolio's result
// is the kernel's for its own arguments, bit for bit, whichever thread computes it.
//
// Every argument is a batch of rows: row b of an argument starts at `at + b * stride`
// (doubles); a stride of 0 gives every portfolio the same row. Within a row the elements
// are contiguous, as the per-portfolio kernels read them. Results are row-major: portfolio
// b's n + 1 probabilities at dist[b * (n + 1)].
#pragma once

#include <cstddef>
#include <cstdint>

#include "transforms/accuracy.h"

struct BatchRows {
  const double* at;
  std::ptrdiff_t stride;
  const double* row(std::uint64_t b) const {
    return at + static_cast<std::ptrdiff_t>(b) * stride;
  }
};

// The worker count for `batch` portfolios of n names (requested: 1 the calling thread
// only, 0 one per hardware thread), and the doubles of scratch each worker needs.
unsigned portfolio_batch_workers(unsigned requested, std::uint64_t batch, std::uint32_t n);
inline std::uint64_t factor_batch_scratch(std::uint32_t n, unsigned workers) {
  return static_cast<std::uint64_t>(workers) * n;
}
inline std::uint64_t mixed_batch_scratch(std::uint32_t n, unsigned workers) {
  return static_cast<std::uint64_t>(workers) * (2 * static_cast<std::uint64_t>(n) + 1);
}
inline std::uint64_t sector_batch_scratch(std::uint32_t n, unsigned workers) {
  return static_cast<std::uint64_t>(workers) * (4 * static_cast<std::uint64_t>(n) + 2);
}

// factor_default_pmf per portfolio: a, w rows of n, x rows of 1.
void factor_default_pmf_batch(double* dist, BatchRows a, BatchRows w, BatchRows x,
                              std::uint32_t n, std::uint64_t batch, double* scratch,
                              unsigned workers);

// quadrature_default_pmf per portfolio: a, w rows of n, breaks rows of nbreaks, dens rows of
// npts * (nbreaks - 1) in the kernel's order (node i of interval j at i + npts * j).
// dist is zero on entry, as the kernel requires.
void mixed_default_pmf_batch(double* dist, BatchRows a, BatchRows w, BatchRows breaks,
                             BatchRows dens, std::uint32_t n, std::uint32_t nbreaks,
                             std::uint32_t npts, std::uint64_t batch, double* scratch,
                             Accuracy accuracy, unsigned workers);

// sector_default_pmf per portfolio: a, w, c rows of n, x rows of 1, ya, yb rows of nsec;
// sector holds checked 0-based sector indices (below nsec, ascending), row b at
// sector + b * sector_stride.
void sector_default_pmf_batch(double* dist, BatchRows a, BatchRows w, BatchRows x,
                              std::uint32_t n, std::uint32_t nsec, const std::uint32_t* sector,
                              std::ptrdiff_t sector_stride, BatchRows c, BatchRows ya,
                              BatchRows yb, std::uint64_t batch, double* scratch,
                              unsigned workers);
