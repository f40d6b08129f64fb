// The broadcast transforms against the whole-vector and per-name calls, bit for bit:
// elements whose parameters change from one element to the next against one vector call
// per parameter set, names times times against the timed and quarterly grids of the
// same names, on one worker and on several.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "transforms/broadcast_transforms.h"
#include "transforms/cirjump_cf_vector.h"
#include "transforms/cirjump_timed.h"
#include "transforms/quarter_grid.h"

namespace {

using Vec = std::vector<double>;

bool same_bits(const double* a, const double* b, std::size_t n) {
  return std::memcmp(a, b, n * sizeof(double)) == 0;
}

// Three parameter sets (x0, kappa, theta, sigma, l, mu, T); the last is near the
// singular set of the jump term, where the guard takes over.
const double sets[3][7] = {{0.02, 0.5, 0.03, 0.1, 0.2, 0.05, 5.0},
                           {0.01, 1.2, 0.02, 0.3, 0.0, 0.1, 1.0},
                           {0.05, 0.3, 0.04, 0.001, 1.0, 0.02, 10.0}};

TEST(BroadcastTransforms, ComplexIsTheVectorCallPerParameterSet) {
  constexpr std::size_t m = 600;
  std::mt19937_64 rng(2);
  std::uniform_real_distribution<double> u(-30.0, 30.0);
  Vec ure(m), uim(m), par[7];
  for (auto& v : par) v.resize(m);
  for (std::size_t k = 0; k < m; ++k) {
    ure[k] = k % 11 == 0 ? 0.0 : u(rng);
    uim[k] = k % 11 == 0 ? 5e-11 : u(rng);
    for (int j = 0; j < 7; ++j) par[j][k] = sets[k % 3][j];
  }
  const BroadcastParams p{{par[0].data(), 1}, {par[1].data(), 1}, {par[2].data(), 1},
                          {par[3].data(), 1}, {par[4].data(), 1}, {par[5].data(), 1},
                          {par[6].data(), 1}, {par[6].data(), 1}};
  for (bool log_form : {false, true})
    for (Accuracy acc : {Accuracy::defined, Accuracy::full})
      for (unsigned workers : {1u, 4u}) {
        Vec got(2 * m, -1.0);
        cirjump_cf_broadcast({got.data(), 2}, {got.data() + 1, 2}, {ure.data(), 1},
                             {uim.data(), 1}, p, m, log_form, acc, workers);
        for (int s = 0; s < 3; ++s) {
          // Every third element, one vector call with this set's parameters.
          const std::size_t ms = (m - s + 2) / 3;
          Vec want(2 * ms);
          (log_form ? cirjump_logcf_vector : cirjump_cf_vector)(
              {want.data(), 2}, {want.data() + 1, 2}, {ure.data() + s, 3}, {uim.data() + s, 3},
              &sets[s][0], &sets[s][1], &sets[s][2], &sets[s][3], &sets[s][4], &sets[s][5],
              &sets[s][6], static_cast<std::uint32_t>(ms), acc, 1);
          for (std::size_t k = 0; k < ms; ++k)
            ASSERT_TRUE(same_bits(&got[2 * (s + 3 * k)], &want[2 * k], 2))
                << "set " << s << " element " << k << " log " << log_form;
        }
      }
}

TEST(BroadcastTransforms, PerNameTransformsAreTheGridsOfTheSameNames) {
  // Names from the three sets, u = -1 (survival) and a u near 0; times a row per name.
  constexpr std::int32_t m = 6, n = 37;
  Vec par[8];  // x0 kappa theta sigma l mu T u, one per name
  for (auto& v : par) v.resize(m);
  for (std::int32_t i = 0; i < m; ++i) {
    for (int j = 0; j < 7; ++j) par[j][i] = sets[i % 3][j];
    par[6][i] = 0.3 + 2.1 * i;
    par[7][i] = i == 4 ? 1e-11 : -1.0 - 0.1 * i;
  }
  Vec times(static_cast<std::size_t>(m) * n);  // column-major, as the timed kernel reads
  for (std::int32_t j = 0; j < n; ++j)
    for (std::int32_t i = 0; i < m; ++i) times[i + m * j] = 0.1 * j + 0.01 * i;
  for (Accuracy acc : {Accuracy::defined, Accuracy::full}) {
    Vec want(times.size());
    cirjump_timed(par[0].data(), times.data(), par[1].data(), par[2].data(), par[3].data(),
                    par[4].data(), par[5].data(), want.data(), par[7].data(), m, n, acc);
    std::int32_t ncols = 0;
    ASSERT_TRUE(cirjump_quarter_count(par[6].data(), m, &ncols));
    Vec grid(static_cast<std::size_t>(m) * ncols), start(m);
    cirjump_quarterly_grid(par[0].data(), par[1].data(), par[2].data(), par[3].data(),
                           par[4].data(), par[5].data(), par[6].data(), par[7].data(),
                           grid.data(), m, ncols, start.data(), acc, 1);
    for (unsigned workers : {1u, 3u}) {
      // Element k = i + m * j: name i (stride 1 with wrap-around is not a stride, so the
      // name's parameters are laid out per element) at time j.
      Vec flat[8];
      for (int q = 0; q < 8; ++q) {
        flat[q].resize(times.size());
        for (std::size_t k = 0; k < times.size(); ++k) flat[q][k] = par[q][k % m];
      }
      BroadcastParams t{{flat[0].data(), 1}, {flat[1].data(), 1}, {flat[2].data(), 1},
                        {flat[3].data(), 1}, {flat[4].data(), 1}, {flat[5].data(), 1},
                        {times.data(), 1},   {flat[7].data(), 1}};
      Vec got(times.size(), -1.0);
      cirjump_timed_broadcast(got.data(), t, got.size(), acc, workers);
      EXPECT_TRUE(same_bits(got.data(), want.data(), got.size())) << "timed, workers " << workers;

      BroadcastParams g{{par[0].data(), 1}, {par[1].data(), 1}, {par[2].data(), 1},
                        {par[3].data(), 1}, {par[4].data(), 1}, {par[5].data(), 1},
                        {par[6].data(), 1}, {par[7].data(), 1}};
      Vec rows(grid.size(), -1.0);  // row-major: name i's row at i * ncols
      cirjump_quarterly_broadcast(rows.data(), g, m, ncols, acc, workers);
      for (std::int32_t i = 0; i < m; ++i)
        for (std::int32_t j = 0; j < ncols; ++j)
          ASSERT_TRUE(same_bits(&rows[static_cast<std::size_t>(i) * ncols + j],
                                &grid[i + static_cast<std::size_t>(m) * j], 1))
              << "quarterly name " << i << " column " << j;
    }
  }
}

}  // namespace
