// sector_default_pmf_c through its built artifact: against enumeration of every sector
// state and default set, the defined examples, bit-for-bit agreement with a plain
// transcription (full-length copies and averages), and the sector-number errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "tests/distributions/calls.h"
#include "tests/distributions/reference.h"

namespace {

using dist_test::run;
using Vec = std::vector<double>;

struct Portfolio {
  Vec a, w;
  double x;
  Vec sector, c, ya, yb;
};

class SectorPmf : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { m_ = new th::Mex("sector_default_pmf_c"); }
  static void TearDownTestSuite() { delete m_; }

  static Vec pmf(const Portfolio& p) {
    th::Array a = th::column(p.a), w = th::row(p.w), x = th::scalar(p.x),
              s = th::column(p.sector), c = th::column(p.c), ya = th::row(p.ya),
              yb = th::column(p.yb);
    return run(*m_, {&a, &w, &x, &s, &c, &ya, &yb});
  }

  static th::Mex* m_;
};

th::Mex* SectorPmf::m_ = nullptr;

TEST_F(SectorPmf, DefinedExamples) {
  // One sector of two names, each defaulting with probability 1/2 under ya = ln 2 and
  // never under yb = 0.
  const Vec half = pmf({{0, 0}, {1, 1}, 0.3, {1, 1}, {1, 1}, {std::log(2.0)}, {0.0}});
  ASSERT_EQ(half.size(), 3u);
  const Vec want = {5.0 / 8, 1.0 / 4, 1.0 / 8};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(half[k], want[k], 2 * dist_test::eps() * want[k]) << k;

  // No sectors: (1, 0, ..., 0) whatever the names (their sector numbers are not read).
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(pmf({{1, 2, 3}, {0.5, 0.5, 0.5}, 1.0, {nan, -4, 7.5}, {1, 1, 1}, {}, {}}),
            (Vec{1, 0, 0, 0}));
  // No names.
  EXPECT_EQ(pmf({{}, {}, 1.0, {}, {}, {0.1, 0.2}, {0.3, 0.4}}), Vec{1.0});
}

// A sector without names leaves the distribution as it was, bit for bit, whatever its
// factor values.
TEST_F(SectorPmf, SectorWithoutNames) {
  Portfolio p{{0.3, 0.5, 0.2, 0.9}, {0.9, 0.8, 0.95, 0.7}, 0.4, {1, 1, 3, 3},
              {0.2, 0.4, 0.6, 0.8}, {0.5, 0.0, -0.5}, {1.5, 0.0, 0.25}};
  const Vec base = pmf(p);
  p.ya[1] = 7;
  p.yb[1] = -9;
  EXPECT_TRUE(dist_test::same(pmf(p), base));
  // Trailing empty sectors too.
  p.ya.push_back(3);
  p.yb.push_back(4);
  EXPECT_TRUE(dist_test::same(pmf(p), base));
}

// Every entry against the enumeration of all 2^nsec sector states times all 2^n default
// sets; with ya = yb the exact Poisson-binomial distribution, without any band.
TEST_F(SectorPmf, MatchesEnumerationOfSectorStates) {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> u(0, 1);
  for (int trial = 0; trial < 200; ++trial) {
    const int n = trial % 11;
    const int nsec = 1 + trial % 4;
    const bool hostile = trial % 7 == 6;
    const bool equal = trial % 5 == 0;
    Portfolio p;
    p.x = hostile ? 2 * u(rng) - 1 : u(rng);
    for (int s = 0; s < nsec; ++s) {
      p.ya.push_back(2 * u(rng) - 0.5);
      p.yb.push_back(equal ? p.ya.back() : 2 * u(rng) - 0.5);
    }
    Vec secs;
    for (int i = 0; i < n; ++i) secs.push_back(1 + int(u(rng) * nsec));
    std::sort(secs.begin(), secs.end());
    std::vector<long double> pa, pb;
    std::vector<int> s0;
    for (int i = 0; i < n; ++i) {
      p.a.push_back(hostile ? 2 * u(rng) - 1 : u(rng));
      p.w.push_back(hostile ? 2 * u(rng) : u(rng));
      p.c.push_back(hostile ? 2 * u(rng) - 1 : u(rng));
      p.sector.push_back(secs[i]);
      const int s = int(secs[i]) - 1;
      s0.push_back(s);
      pa.push_back(1 - p.w[i] * std::exp((-p.x) * p.a[i] - p.ya[s] * p.c[i]));
      pb.push_back(1 - p.w[i] * std::exp((-p.x) * p.a[i] - p.yb[s] * p.c[i]));
    }
    const Vec got = pmf(p);
    ASSERT_EQ(got.size(), std::size_t(n) + 1);
    const ref::Exact e = ref::enumerate_sectors(pa, pb, s0, nsec);
    for (int k = 0; k <= n; ++k)
      EXPECT_NEAR(got[k], (double)e.value[k],
                  8 * (n + 1) * dist_test::eps() * (double)e.magnitude[k] + 1e-300)
          << "trial " << trial << " k " << k;
  }
}

// No band: 30 names at 0.01 keep every count, unlike the banded recursion.
TEST_F(SectorPmf, NoBand) {
  const Vec got = pmf({Vec(30, 0.0), Vec(30, 0.99), 1.0, Vec(30, 1.0), Vec(30, 0.0), {0.0}, {0.0}});
  std::vector<long double> p(30, 1 - 0.99L);
  long double c = 1;
  for (int k = 0; k <= 30; ++k) {
    const long double want = c * std::pow(1 - 0.99L, k) * std::pow(0.99L, 30 - k);
    EXPECT_NEAR(got[k], (double)want, 1e-13 * (double)want) << k;
    EXPECT_GT(got[k], 0.0) << k;
    c = c * (30 - k) / (k + 1);
  }
}

// Bit-for-bit against the transcription over random and hostile portfolios, including
// probabilities far outside [0, 1] where the average (ta + tb) / 2 overflows.
TEST_F(SectorPmf, SameBitsAsTranscription) {
  std::mt19937_64 rng(19);
  std::uniform_real_distribution<double> u(0, 1);
  for (int trial = 0; trial < 150; ++trial) {
    const int n = trial < 40 ? trial : int(u(rng) * 300);
    const int nsec = trial % 9 == 0 ? 0 : 1 + int(u(rng) * 12);
    const int mode = trial % 3;
    Portfolio p;
    p.x = mode == 2 ? 4 * u(rng) - 2 : u(rng);
    for (int s = 0; s < nsec; ++s) {
      p.ya.push_back(3 * u(rng) - 1);
      p.yb.push_back(3 * u(rng) - 1);
    }
    Vec secs;
    for (int i = 0; i < n; ++i) secs.push_back(nsec == 0 ? 0.0 : 1 + int(u(rng) * nsec));
    std::sort(secs.begin(), secs.end());
    for (int i = 0; i < n; ++i) {
      p.a.push_back(mode == 2 ? 4 * u(rng) - 2 : u(rng));
      p.w.push_back(mode == 2 ? 4 * u(rng) - 1 : mode == 1 ? 1 - 0.05 * u(rng) : u(rng));
      p.c.push_back(2 * u(rng) - 0.5);
      p.sector.push_back(secs[i]);
    }
    EXPECT_TRUE(dist_test::same(pmf(p), ref::sector(p.a, p.w, p.x, p.sector, p.c, p.ya, p.yb)))
        << "trial " << trial;
  }
  // p = 1e308 under both values: the average of two equal copies overflows, as defined.
  const Vec big = pmf({{0.0}, {-1e308}, 0.0, {1}, {0.0}, {0.0}, {0.0}});
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(big, (Vec{-inf, inf}));
}

TEST_F(SectorPmf, ArgumentErrors) {
  th::Array a = th::column({0.5, 0.5, 0.5}), w = th::row({0.9, 0.8, 0.7}), x = th::scalar(1.0),
            s = th::column({1, 1, 2}), c = th::column({0.1, 0.2, 0.3}), ya = th::row({0.1, 0.2}),
            yb = th::column({0.3, 0.4});
  th::Array short3 = th::column({0.5, 0.5}), yb1 = th::column({0.3}), empty = th::empty(0, 0),
            w0 = th::empty(0, 3), ya0 = th::empty(0, 2);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  th::Array s_zero = th::column({0, 1, 2}), s_high = th::column({1, 1, 3}),
            s_frac = th::column({1, 1.5, 2}), s_nan = th::column({1, nan, 2}),
            s_neg = th::column({-1, 1, 2}), s_down = th::column({1, 2, 1}),
            s_inf = th::column({1, 1, std::numeric_limits<double>::infinity()});
  dist_test::expect_errors(*m_, {
      {"six arguments", {&a, &w, &x, &s, &c, &ya}, "notEnoughInputs"},
      {"A short", {&short3, &w, &x, &s, &c, &ya, &yb}, "tooShort"},
      {"W 0-by-3", {&a, &w0, &x, &s, &c, &ya, &yb}, "tooShort"},
      {"SECTOR short", {&a, &w, &x, &short3, &c, &ya, &yb}, "tooShort"},
      {"C short", {&a, &w, &x, &s, &short3, &ya, &yb}, "tooShort"},
      {"YB shorter than YA", {&a, &w, &x, &s, &c, &ya, &yb1}, "tooShort"},
      {"YA 0-by-2", {&a, &w, &x, &s, &c, &ya0, &yb}, "tooShort"},
      {"empty X", {&a, &w, &empty, &s, &c, &ya, &yb}, "emptyInput"},
      {"sector 0", {&a, &w, &x, &s_zero, &c, &ya, &yb}, "badSector"},
      {"sector -1", {&a, &w, &x, &s_neg, &c, &ya, &yb}, "badSector"},
      {"sector above the number of sectors", {&a, &w, &x, &s_high, &c, &ya, &yb}, "badSector"},
      {"sector 1.5", {&a, &w, &x, &s_frac, &c, &ya, &yb}, "badSector"},
      {"sector NaN", {&a, &w, &x, &s_nan, &c, &ya, &yb}, "badSector"},
      {"sector Inf", {&a, &w, &x, &s_inf, &c, &ya, &yb}, "badSector"},
      {"sectors descending", {&a, &w, &x, &s_down, &c, &ya, &yb}, "unsortedSector"},
  });
  EXPECT_EQ(m_->call({&a, &w, &x, &s_frac, &c, &ya, &yb}).message,
            "sector_default_pmf_c: SECTOR must hold whole numbers from 1 to the number of "
            "columns of YA (2); element 2 is 1.5.");
  EXPECT_EQ(m_->call({&a, &w, &x, &s_down, &c, &ya, &yb}).message,
            "sector_default_pmf_c: SECTOR must be in ascending order; element 3 is below "
            "element 2.");
}

}  // namespace
