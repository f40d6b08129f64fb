/*
 * Runs a per-portfolio kernel over a batch, with par::for_ranges handing ranges of portfolio
 * indices to the workers. Each portfolio writes its own n + 1 results, and each worker has its own
 * slice of scratch, so ranges share only inputs. The caller gets the worker count from
 * portfolio_batch_workers, sizes scratch for it with the matching header function, and passes the
 * same count to the batch call.
 */
#include "distributions/portfolio_batch.h"

#include "distributions/factor_default_pmf.h"
#include "distributions/quadrature_default_pmf.h"
#include "distributions/sector_default_pmf.h"
#include "parallel/parallel.h"

namespace {

// A portfolio of n names costs about (n + 1) * (band) updates; a worker is worth starting
// for some 64k count cells of results (tens of microseconds of work).
constexpr std::uint64_t cells_per_worker = 65536;

// Aims at about 4096 result cells per chunk: n = 99 gives 4096 / 100 = 40 portfolios. From n =
// 4096 on the quotient is 0, so one portfolio is used.
std::size_t portfolios_per_chunk(std::uint32_t n) {
  const std::uint64_t len = static_cast<std::uint64_t>(n) + 1;
  const std::uint64_t c = 4096 / len;
  return c > 0 ? static_cast<std::size_t>(c) : 1;
}

}  // namespace

unsigned portfolio_batch_workers(unsigned requested, std::uint64_t batch, std::uint32_t n) {
  const std::uint64_t len = static_cast<std::uint64_t>(n) + 1;
  unsigned w = par::plan(requested, batch * len, cells_per_worker);
  // More workers than portfolios would leave some idle: 8 planned for a batch of 3 become 3. An
  // empty batch still yields 1.
  if (w > batch) w = batch < 1 ? 1 : static_cast<unsigned>(batch);
  return w;
}

void factor_default_pmf_batch(double* dist, BatchRows a, BatchRows w, BatchRows x,
                              std::uint32_t n, std::uint64_t batch, double* scratch,
                              unsigned workers) {
  const std::uint64_t len = static_cast<std::uint64_t>(n) + 1;
  auto body = [&](std::size_t begin, std::size_t end, unsigned worker) {
    // Indexed by worker, not by portfolio, so successive portfolios on one worker overwrite the
    // same n doubles.
    double* p = scratch + static_cast<std::uint64_t>(worker) * n;
    for (std::size_t b = begin; b < end; ++b)
      factor_default_pmf(dist + b * len, a.row(b), w.row(b), x.row(b), n, p);
  };
  par::for_ranges(workers, batch, par::chunk_for(workers, batch, portfolios_per_chunk(n)), body);
}

void mixed_default_pmf_batch(double* dist, BatchRows a, BatchRows w, BatchRows breaks,
                             BatchRows dens, std::uint32_t n, std::uint32_t nbreaks,
                             std::uint32_t npts, std::uint64_t batch, double* scratch,
                             Accuracy accuracy, unsigned workers) {
  const std::uint64_t len = static_cast<std::uint64_t>(n) + 1;
  auto body = [&](std::size_t begin, std::size_t end, unsigned worker) {
    // 2 * len - 1 is 2 n + 1 doubles: n probabilities, then n + 1 for the conditional distribution
    // at p + n. The stride must agree with mixed_batch_scratch.
    double* p = scratch + static_cast<std::uint64_t>(worker) * (2 * len - 1);
    for (std::size_t b = begin; b < end; ++b)
      quadrature_default_pmf(dist + b * len, a.row(b), w.row(b), breaks.row(b), dens.row(b), n,
                        nbreaks, npts, p, p + n, accuracy);
  };
  // A portfolio here is a whole quadrature: one per range when there are many workers.
  par::for_ranges(workers, batch, par::chunk_for(workers, batch, 1), body);
}

void sector_default_pmf_batch(double* dist, BatchRows a, BatchRows w, BatchRows x,
                              std::uint32_t n, std::uint32_t nsec, const std::uint32_t* sector,
                              std::ptrdiff_t sector_stride, BatchRows c, BatchRows ya,
                              BatchRows yb, std::uint64_t batch, double* scratch,
                              unsigned workers) {
  const std::uint64_t len = static_cast<std::uint64_t>(n) + 1;
  auto body = [&](std::size_t begin, std::size_t end, unsigned worker) {
    // 4 * len - 2 is 4 n + 2 doubles, split into pa and pb of n each and ta and tb of n + 1 each;
    // for n = 10 the offsets are 0, 10, 20 and 31 within 42.
    double* pa = scratch + static_cast<std::uint64_t>(worker) * (4 * len - 2);
    double* pb = pa + n;
    double* ta = pb + n;
    double* tb = ta + len;
    for (std::size_t b = begin; b < end; ++b)
      sector_default_pmf(dist + b * len, a.row(b), w.row(b), x.row(b), n, nsec,
                           sector + static_cast<std::ptrdiff_t>(b) * sector_stride, c.row(b),
                           ya.row(b), yb.row(b), pa, pb, ta, tb);
  };
  par::for_ranges(workers, batch, par::chunk_for(workers, batch, portfolios_per_chunk(n)), body);
}
