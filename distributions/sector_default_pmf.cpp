/*
 * Builds the default-count distribution one sector at a time. Each name first gets two conditional
 * default probabilities, one per point of its sector's factor; then each sector's names are
 * convolved into two copies of the running distribution, and the average of the copies is the
 * start for the next sector. The kernel indexes ya and yb by sector number without a check, so
 * sector_indices has to accept the caller's numbers first.
 */
#include "distributions/sector_default_pmf.h"

#include <cmath>
#include <cstring>

#include "distributions/banded_default_pmf.h"
#include "parallel/parallel.h"

void sector_default_pmf(double* dist, const double* a, const double* w, const double* x,
                        std::uint32_t n, std::uint32_t nsec, const std::uint32_t* sector,
                        const double* c, const double* ya, const double* yb, double* pa,
                        double* pb, double* ta, double* tb) {
  dist[0] = 1.0;
  for (std::uint64_t k = 1; k <= n; ++k) dist[k] = 0.0;
  // Without sectors no probability is ever used.
  if (nsec == 0) return;

  const double minus_x = -*x;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t s = sector[i];
    const double common = minus_x * a[i];
    pa[i] = 1 - w[i] * std::exp(common - ya[s] * c[i]);
    pb[i] = 1 - w[i] * std::exp(common - yb[s] * c[i]);
  }

  // Counts above the names convolved so far are +0 in dist and stay +0 through every
  // copy, convolution and average, so each sector works on the support only.
  std::uint32_t start = 0;
  for (std::uint32_t g = 0; g < nsec; ++g) {
    const std::uint32_t begin = start;
    while (start < n && sector[start] <= g) ++start;
    const std::uint32_t count = start - begin;
    const std::size_t support = static_cast<std::size_t>(start) + 1;
    std::memcpy(ta, dist, support * sizeof(double));
    std::memcpy(tb, dist, support * sizeof(double));
    convolve_default_pmf(pa + begin, ta, count, begin);
    convolve_default_pmf(pb + begin, tb, count, begin);
    if (par::stop_requested()) return;
    // Averaging before the next sector starts is what makes the sectors independent: the work is
    // two convolutions per sector instead of one per combination of factor points.
    for (std::size_t k = 0; k < support; ++k) dist[k] = (ta[k] + tb[k]) / 2.0;
  }
}

SectorFault sector_indices(const double* sector, std::uint32_t n, std::uint32_t nsec,
                           std::uint32_t* index) {
  SectorFault f;
  for (std::uint32_t i = 0; i < n; ++i) {
    const double s = sector[i];
    // Written as a negated conjunction so that NaN, which fails every comparison, is rejected too.
    if (!(s >= 1.0 && s <= static_cast<double>(nsec) && std::floor(s) == s)) {
      f.kind = SectorFault::not_a_sector;
    } else {
      index[i] = static_cast<std::uint32_t>(s) - 1;
      // Equal neighbours pass: 1, 1, 3 gives indices 0, 0, 2, and a following 2 stops with at = 3.
      if (i == 0 || index[i] >= index[i - 1]) continue;
      f.kind = SectorFault::unsorted;
    }
    f.at = i;
    f.value = s;
    return f;
  }
  return f;
}
