// The batch drivers against the per-portfolio kernels, bit for bit: portfolios with
// their own rows and with rows shared by every portfolio (stride 0), on one worker and
// on several.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "distributions/factor_default_pmf.h"
#include "distributions/quadrature_default_pmf.h"
#include "distributions/portfolio_batch.h"
#include "distributions/sector_default_pmf.h"

namespace {

using Vec = std::vector<double>;

Vec uniform(std::mt19937_64& rng, std::size_t n, double lo, double hi) {
  std::uniform_real_distribution<double> u(lo, hi);
  Vec v(n);
  for (double& x : v) x = u(rng);
  return v;
}

// Compares bytes, not values: 0.0 and -0.0 count as different, and a NaN matches only a NaN with
// the same bits. Both buffers must hold at least n doubles.
bool same_bits(const double* a, const double* b, std::size_t n) {
  return std::memcmp(a, b, n * sizeof(double)) == 0;
}

constexpr std::uint32_t n = 40;
constexpr std::uint64_t batch = 300;
// One entry for each default count 0..n, so portfolio b's row starts at b * 41 in the output.
constexpr std::uint32_t len = n + 1;

TEST(PortfolioBatch, FactorIsTheKernelPerPortfolio) {
  std::mt19937_64 rng(5);
  // The draws share one generator, so changing their order or sizes changes the data that follow.
  // Here w has only n values: the kernel loop gives it no offset and the batch call gives it
  // stride 0.
  const Vec a = uniform(rng, batch * n, 0.1, 2.0), w = uniform(rng, n, 0.8, 0.999),
            x = uniform(rng, batch, 0.0, 3.0);
  Vec want(batch * len), p(n);
  for (std::uint64_t b = 0; b < batch; ++b)
    factor_default_pmf(want.data() + b * len, a.data() + b * n, w.data(), &x[b], n, p.data());
  // These are requests; the count in use is the k returned below. Scratch must be sized with the
  // same k that is passed to the batch call.
  for (unsigned requested : {1u, 4u}) {
    const unsigned k = portfolio_batch_workers(requested, batch, n);
    // Filled with -1, which is no probability, so an entry the batch never writes shows up as a
    // mismatch.
    Vec got(batch * len, -1.0), scratch(factor_batch_scratch(n, k));
    // Each pair is a pointer and the step between portfolios: portfolio 2 reads a from element 80,
    // w from 0 and x from 2, just as the kernel loop does.
    factor_default_pmf_batch(got.data(), {a.data(), n}, {w.data(), 0}, {x.data(), 1}, n, batch,
                             scratch.data(), k);
    EXPECT_TRUE(same_bits(got.data(), want.data(), got.size())) << "workers " << k;
  }
}

TEST(PortfolioBatch, MixedIsTheKernelPerPortfolio) {
  std::mt19937_64 rng(6);
  // 3 points in each of 6 intervals give 18 densities per portfolio, which is also the stride of
  // dens.
  constexpr std::uint32_t nbreaks = 7, npts = 3, cells = npts * (nbreaks - 1);
  const Vec a = uniform(rng, n, 0.1, 2.0), w = uniform(rng, batch * n, 0.8, 0.999),
            breaks = {0.0, 0.5, 1.0, 1.5, 2.0, 3.0, 5.0}, dens = uniform(rng, batch * cells, 0, 1);
  // The kernel gets this scratch in two pieces, n entries and then n + 1. The output starts at
  // zero here and in got below, so both sides begin from the same contents.
  Vec want(batch * len, 0.0), p(2 * n + 1);
  for (std::uint64_t b = 0; b < batch; ++b)
    quadrature_default_pmf(want.data() + b * len, a.data(), w.data() + b * n, breaks.data(),
                      dens.data() + b * cells, n, nbreaks, npts, p.data(), p.data() + n,
                      Accuracy::defined);
  for (unsigned requested : {1u, 3u}) {
    const unsigned k = portfolio_batch_workers(requested, batch * cells, n);
    Vec got(batch * len, 0.0), scratch(mixed_batch_scratch(n, k));
    mixed_default_pmf_batch(got.data(), {a.data(), 0}, {w.data(), n}, {breaks.data(), 0},
                            {dens.data(), cells}, n, nbreaks, npts, batch, scratch.data(),
                            Accuracy::defined, k);
    EXPECT_TRUE(same_bits(got.data(), want.data(), got.size())) << "workers " << k;
  }
}

TEST(PortfolioBatch, SectorIsTheKernelPerPortfolio) {
  std::mt19937_64 rng(7);
  constexpr std::uint32_t nsec = 4;
  std::vector<std::uint32_t> sector(batch * n);
  // Labels are 0-based and stay below nsec: the largest is (39 + 6) * 4 / 47 = 3. The shift b % 7
  // moves the boundaries, so label 1 starts at name 12 for b = 0 but at name 6 for b = 6.
  for (std::uint64_t b = 0; b < batch; ++b)
    for (std::uint32_t i = 0; i < n; ++i)
      // ascending labels, each portfolio split into sectors at its own names
      sector[b * n + i] = static_cast<std::uint32_t>(((i + b % 7) * nsec) / (n + 7));
  const Vec a = uniform(rng, n, 0.1, 2.0), w = uniform(rng, n, 0.8, 0.999),
            x = uniform(rng, batch, 0.0, 2.0), c = uniform(rng, batch * n, 0.0, 1.0),
            ya = uniform(rng, batch * nsec, -1, 1), yb = uniform(rng, nsec, -1, 1);
  // Four scratch areas, two of n and two of n + 1 entries, starting at 0, 40, 80 and 121 and
  // ending at 162 = 4 * n + 2.
  Vec want(batch * len), s(4 * n + 2);
  for (std::uint64_t b = 0; b < batch; ++b)
    sector_default_pmf(want.data() + b * len, a.data(), w.data(), &x[b], n, nsec,
                         sector.data() + b * n, c.data() + b * n, ya.data() + b * nsec,
                         yb.data(), s.data(), s.data() + n, s.data() + 2 * n,
                         s.data() + 3 * n + 1);
  for (unsigned requested : {1u, 4u}) {
    const unsigned k = portfolio_batch_workers(requested, batch * n, n);
    Vec got(batch * len, -1.0), scratch(sector_batch_scratch(n, k));
    // The sector labels take their stride as a separate argument after the pointer; ya steps by
    // nsec while yb is shared, so own and shared rows meet in one call.
    sector_default_pmf_batch(got.data(), {a.data(), 0}, {w.data(), 0}, {x.data(), 1}, n, nsec,
                             sector.data(), n, {c.data(), n}, {ya.data(), nsec},
                             {yb.data(), 0}, batch, scratch.data(), k);
    EXPECT_TRUE(same_bits(got.data(), want.data(), got.size())) << "workers " << k;
  }
}

}  // namespace
