// The Python layer's batches of portfolios (cirjump.portfolio): the distribution
// functions over many portfolios in one call, each portfolio's result the per-portfolio
// kernel's bits. The layer broadcasts the arguments and lays them out as rows; these
// check the rows, create the (batch, n + 1) result and run the batch drivers.
#include <initializer_list>

#include "distributions/portfolio_batch.h"
#include "distributions/sector_default_pmf.h"
#include "gateways/python/batch_arguments.h"

namespace {

// a and w: the batch (the larger row count of the two) and its names (columns of w).
struct Portfolios {
  std::uint64_t batch;
  std::uint32_t n;
};

Portfolios portfolios(const host::Call& call, const host::Arg& a, const host::Arg& w) {
  const std::uint64_t batch = a.rows > w.rows ? a.rows : w.rows;
  gateway::need_batch(call, a, batch);
  gateway::need_batch(call, w, batch);
  gateway::need_columns(call, a, w.cols);
  return {batch, w.cols};
}

}  // namespace

HOST_GATEWAY(conditional_default_pmf, host::shares_work, "a", "w", "x") {
  call.need_inputs();
  const host::Arg a = call.input(0, host::Read::rows);
  const host::Arg w = call.input(1, host::Read::rows);
  const host::Arg x = call.input(2, host::Read::rows);
  const Portfolios p = portfolios(call, a, w);
  gateway::need_batch(call, x, p.batch);
  double* dist = call.output(0, p.batch, static_cast<std::uint64_t>(p.n) + 1, true);
  if (p.batch == 0) return;
  const unsigned k = portfolio_batch_workers(call.workers(), p.batch, p.n);
  double* scratch = call.scratch<double>(factor_batch_scratch(p.n, k));
  call.run([&] {
    factor_default_pmf_batch(dist, gateway::batch_rows(a), gateway::batch_rows(w),
                             gateway::batch_rows(x), p.n, p.batch, scratch, k);
  });
}

HOST_GATEWAY(unconditional_default_pmf, host::shares_work | host::accuracy_option, "a", "w",
             "breaks", "dens", "npts") {
  const Accuracy accuracy = call.accuracy();
  const host::Arg a = call.input(0, host::Read::rows);
  const host::Arg w = call.input(1, host::Read::rows);
  const host::Arg breaks = call.input(2, host::Read::rows);
  const host::Arg dens = call.input(3, host::Read::rows);
  const std::int32_t npts = call.count(4);
  const Portfolios p = portfolios(call, a, w);
  gateway::need_batch(call, breaks, p.batch);
  gateway::need_batch(call, dens, p.batch);
  if (npts < 0) call.fail("badShape", "npts must not be negative.");
  const std::uint32_t nbreaks = breaks.cols;
  // Each row of dens: the rule's npts nodes of every interval, in the kernel's order.
  const std::uint64_t cells = nbreaks > 1 ? static_cast<std::uint64_t>(npts) * (nbreaks - 1) : 0;
  gateway::need_columns(call, dens, cells);
  double* dist = call.output(0, p.batch, static_cast<std::uint64_t>(p.n) + 1, true);
  if (p.batch == 0) return;
  const unsigned k = portfolio_batch_workers(call.workers(), p.batch * (cells > 0 ? cells : 1), p.n);
  double* scratch = call.scratch<double>(mixed_batch_scratch(p.n, k));
  const unsigned used = k < p.batch ? k : static_cast<unsigned>(p.batch);
  call.run([&] {
    mixed_default_pmf_batch(dist, gateway::batch_rows(a), gateway::batch_rows(w),
                            gateway::batch_rows(breaks), gateway::batch_rows(dens), p.n,
                            nbreaks, static_cast<std::uint32_t>(npts), p.batch, scratch,
                            accuracy, used);
  });
}

HOST_GATEWAY(sector_default_pmf, host::shares_work, "a", "w", "x", "sector", "c", "ya", "yb") {
  call.need_inputs();
  const host::Arg a = call.input(0, host::Read::rows);
  const host::Arg w = call.input(1, host::Read::rows);
  const host::Arg x = call.input(2, host::Read::rows);
  // The layer's 0-based labels, passed as the sector numbers 1, 2, ... of the kernel.
  const host::Arg sector = call.input(3, host::Read::rows);
  const host::Arg c = call.input(4, host::Read::rows);
  const host::Arg ya = call.input(5, host::Read::rows);
  const host::Arg yb = call.input(6, host::Read::rows);
  const Portfolios p = portfolios(call, a, w);
  for (const host::Arg* r : {&x, &sector, &c, &ya, &yb}) gateway::need_batch(call, *r, p.batch);
  gateway::need_columns(call, sector, p.n);
  gateway::need_columns(call, c, p.n);
  gateway::need_columns(call, yb, ya.cols);
  const std::uint32_t nsec = ya.cols;
  // The labels select entries of ya and yb: each is read once, checked, and the kernel
  // indexes with the checked copy.
  const std::uint64_t label_rows = nsec > 0 ? (sector.row_stride == 0 ? 1 : p.batch) : 0;
  std::uint32_t* index = call.scratch<std::uint32_t>(label_rows * p.n);
  for (std::uint64_t b = 0; b < label_rows; ++b) {
    const SectorFault f = sector_indices(sector.re + static_cast<std::ptrdiff_t>(b) * sector.row_stride,
                                         p.n, nsec, index + b * p.n);
    if (f.kind == SectorFault::not_a_sector)
      call.fail("badSector", "sector must hold labels from 0 to %u (one per entry of ya); "
                "portfolio %llu, name %u has %g.", nsec - 1, static_cast<unsigned long long>(b),
                f.at, f.value - 1);
    if (f.kind == SectorFault::unsorted)
      call.fail("unsortedSector", "sector must be in ascending order; portfolio %llu, name %u "
                "is below name %u.", static_cast<unsigned long long>(b), f.at, f.at - 1);
  }
  double* dist = call.output(0, p.batch, static_cast<std::uint64_t>(p.n) + 1, true);
  if (p.batch == 0) return;
  // A portfolio costs some n^2 updates here: a worker per portfolio at most.
  unsigned k = portfolio_batch_workers(call.workers(), p.batch * (p.n > 0 ? p.n : 1), p.n);
  if (k > p.batch) k = static_cast<unsigned>(p.batch);
  double* scratch = call.scratch<double>(sector_batch_scratch(p.n, k));
  call.run([&] {
    sector_default_pmf_batch(dist, gateway::batch_rows(a), gateway::batch_rows(w),
                             gateway::batch_rows(x), p.n, nsec, index,
                             label_rows > 1 ? static_cast<std::ptrdiff_t>(p.n) : 0,
                             gateway::batch_rows(c), gateway::batch_rows(ya),
                             gateway::batch_rows(yb), p.batch, scratch, k);
  });
}
