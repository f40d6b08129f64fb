// cirjump_quarterly_c and cirjump_timed_c through their built artifacts: the quarterly
// grids, both against the model's Riccati equations integrated numerically, the two
// agreeing bit for bit on the same times, the volatility floor, the exact values at time
// 0 and at u = 0, shapes, and argument errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "testhost/harness.h"
#include "tests/transforms/riccati.h"
#include "transforms/cirjump_accurate.h"
#include "transforms/cirjump_mgf.h"

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// One name: its model parameters, its maturity (quarterly grid only) and its argument.
struct Name {
  double x0, kappa, theta, sigma, l, mu, T, u;
};

const Name base{0.02, 0.5, 0.03, 0.1, 0.2, 0.05, 3.0, -1.0};

Name with(Name n, double T, double u) {
  n.T = T;
  n.u = u;
  return n;
}

// M(t) of a name from the Riccati equations, with the volatility floor applied.
double reference(const Name& n, double t) {
  const double s = n.sigma > 1e-5 ? n.sigma : 1e-5;
  const riccati_ref::Params p{n.x0, n.kappa, n.theta, s, n.l, n.mu, t};
  return riccati_ref::riccati({n.u, 0.0}, p).real();
}

// kappa^2 - 2 sigma^2 u < 0: the closed form's square root is NaN, though the equations
// still have a solution.
bool past_radicand(const Name& n) { return n.kappa * n.kappa - 2 * n.sigma * n.sigma * n.u < 0; }

// First time of a name's quarterly grid: counted back from its maturity, a whole number
// of quarters starting at 0.25.
double grid_start(double T) {
  const double s = T - 0.25 * std::floor(4.0 * T);
  return s == 0.0 ? 0.25 : s;
}

struct Matrix {
  th::Result r;
  std::size_t rows = 0, cols = 0;
  std::vector<double> v;
  double at(std::size_t i, std::size_t j) const { return v[i + rows * j]; }
  std::vector<double> row(std::size_t i) const {
    std::vector<double> out;
    for (std::size_t j = 0; j < cols; ++j) out.push_back(at(i, j));
    return out;
  }
};

class Grid : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    quarterly_ = new th::Mex("cirjump_quarterly_c");
    timed_ = new th::Mex("cirjump_timed_c");
  }
  static void TearDownTestSuite() {
    delete quarterly_;
    delete timed_;
  }

  struct Columns {
    th::Array x0, kappa, theta, sigma, l, mu, T, u;
  };
  static Columns columns(const std::vector<Name>& names) {
    std::vector<double> c[8];
    for (const Name& n : names) {
      const double f[8] = {n.x0, n.kappa, n.theta, n.sigma, n.l, n.mu, n.T, n.u};
      for (int k = 0; k < 8; ++k) c[k].push_back(f[k]);
    }
    auto col = [&](int k) { return names.empty() ? th::empty(0, 1) : th::column(c[k]); };
    return {col(0), col(1), col(2), col(3), col(4), col(5), col(6), col(7)};
  }
  static Matrix finish(th::Result r) {
    Matrix m;
    EXPECT_TRUE(r.clean()) << th::describe(r);
    if (r.ok && !r.out.empty() && r.out[0]) {
      m.rows = r.out[0].rows();
      m.cols = r.out[0].cols();
      m.v = r.out[0].re();
      EXPECT_EQ(r.out[0].cls(), th::Double);
      EXPECT_FALSE(r.out[0].is_complex());
    }
    m.r = std::move(r);
    return m;
  }

  static Matrix quarterly(const std::vector<Name>& names) {
    Columns a = columns(names);
    return finish(quarterly_->call({&a.x0, &a.kappa, &a.theta, &a.sigma, &a.l, &a.mu, &a.T, &a.u}));
  }
  // times: names.size()-by-n, column-major.
  static Matrix timed(const std::vector<Name>& names, const std::vector<double>& times,
                      std::size_t n) {
    Columns a = columns(names);
    th::Array t = th::real(names.size(), n, times);
    return finish(timed_->call({&a.x0, &a.kappa, &a.theta, &a.sigma, &a.l, &a.mu, &a.u, &t}));
  }
  // The names' quarterly grids as a time matrix with ncols columns.
  static std::vector<double> grid_times(const std::vector<Name>& names, std::size_t ncols) {
    std::vector<double> t(names.size() * ncols);
    for (std::size_t i = 0; i < names.size(); ++i)
      for (std::size_t j = 0; j < ncols; ++j)
        t[i + names.size() * j] = grid_start(names[i].T) + 0.25 * static_cast<double>(j);
    return t;
  }

  static th::Mex* quarterly_;
  static th::Mex* timed_;
};

th::Mex* Grid::quarterly_ = nullptr;
th::Mex* Grid::timed_ = nullptr;

// The closed form transcribed step by step as the model's documentation writes it, each
// product and quotient in its written order. Riccati tolerances cannot see a regrouped
// sum or product; this can, bit for bit.
double as_written(const Name& n, double t) {
  double s = n.sigma;
  if (!(s > 1e-5)) s = 1e-5;
  const double gamma = std::sqrt(n.kappa * n.kappa - 2 * (s * s) * n.u);
  const double two_u = 2 * n.u;
  const double c1 = (gamma + n.kappa) / two_u;
  const double d1 = (gamma - n.kappa) / two_u;
  const double c2 = 1 - n.mu / c1;
  const double d2 = (n.mu + d1) / c1;
  const double A1 = ((-2 * n.kappa) * n.theta) / (s * s);
  const double A2 = (n.l * (((c2 * d1) / c1) - d2)) / (((-gamma) * c2) * d2);
  const double A3 = ((n.l / c2) - n.l) + ((n.kappa * n.theta) / c1);
  const double E = std::exp((-gamma) * t);
  const double D = c1 + (d1 * E);
  const double beta = (1 - E) / D;
  const double log1 = std::log(D / (c1 + d1));
  const double log2 = std::log((c2 + (d2 * E)) / (c2 + d2));
  const double alpha = ((A1 * log1) + (A2 * log2)) + (A3 * t);
  return std::exp(alpha + (beta * n.x0));
}

// The grid of each name is its quarterly schedule counted back from its own maturity;
// all names share ceil(4 * max(T, 0)) columns.
TEST_F(Grid, QuarterlyGridsAlignOnEachMaturity) {
  struct Case {
    const char* what;
    std::vector<double> T;
    std::size_t ncols;
    std::vector<double> start;  // expected first grid time of each name
  };
  const std::vector<Case> cases = {
      {"no names", {}, 0, {}},
      {"all maturities <= 0", {0.0, -1.5, -0.0, -1e-300}, 0, {0.25, 0.25, 0.25, 0.25}},
      {"T = 2.0", {2.0}, 8, {0.25}},
      {"T = 1.1", {1.1}, 5, {1.1 - 1.0}},
      {"two maturities", {1.1, 2.0}, 8, {1.1 - 1.0, 0.25}},
      {"one quarter", {0.25}, 1, {0.25}},
      {"just over a quarter", {0.3}, 2, {0.3 - 0.25}},
      {"tiny maturity", {1e-300}, 1, {1e-300}},
      {"a negative maturity among positive", {-0.7, 0.6}, 3, {-0.7 + 0.75, 0.6 - 0.5}},
  };
  for (const Case& c : cases) {
    std::vector<Name> names;
    for (double T : c.T) names.push_back(with(base, T, -1.0));
    const Matrix q = quarterly(names);
    ASSERT_TRUE(q.r.ok) << c.what;
    EXPECT_EQ(q.rows, names.size()) << c.what;
    EXPECT_EQ(q.cols, c.ncols) << c.what;
    if (q.cols != c.ncols) continue;
    std::vector<double> t(names.size() * c.ncols);
    for (std::size_t i = 0; i < names.size(); ++i)
      for (std::size_t j = 0; j < c.ncols; ++j) t[i + names.size() * j] = c.start[i] + 0.25 * j;
    const Matrix at = timed(names, t, c.ncols);
    EXPECT_TRUE(th::same_bits(q.v, at.v)) << c.what;
    for (std::size_t k = 0; k < t.size(); ++k)
      EXPECT_NEAR(q.v[k], reference(names[k % names.size()], t[k]), 1e-12) << c.what << " " << k;
  }
  // A name's maturity is one of its grid points: column floor(4T), or 4T - 1 for a whole
  // number of quarters.
  EXPECT_NEAR(grid_start(1.1) + 0.25 * 4, 1.1, 1e-15);
  EXPECT_EQ(grid_start(2.0) + 0.25 * 7, 2.0);
}

// A NaN maturity takes over the running maximum until the next maturity replaces it, and
// a minus-infinite one never raises it: the grid comes from the others, and those names'
// rows are NaN (their grid start is NaN).
TEST_F(Grid, NonFiniteMaturityBeforeTheLastGivesNaNRow) {
  const std::vector<Name> names = {with(base, 1.1, -1.0), with(base, nan, -1.0),
                                   with(base, -inf, -1.0), with(base, 2.0, -1.0)};
  const Matrix q = quarterly(names);
  ASSERT_TRUE(q.r.ok);
  EXPECT_EQ(q.cols, 8u);
  for (std::size_t j = 0; j < q.cols; ++j) {
    EXPECT_TRUE(std::isnan(q.at(1, j))) << j;
    EXPECT_TRUE(std::isnan(q.at(2, j))) << j;
    EXPECT_FALSE(std::isnan(q.at(0, j)) || std::isnan(q.at(3, j))) << j;
  }
  const Matrix alone = quarterly({names[0], names[3]});
  for (std::size_t j = 0; j < q.cols; ++j) {
    EXPECT_EQ(th::bits(q.at(0, j)), th::bits(alone.at(0, j))) << j;
    EXPECT_EQ(th::bits(q.at(3, j)), th::bits(alone.at(1, j))) << j;
  }
  // A NaN maturity replaced by a negative one leaves a maximum of -5: ceil(-20) columns is
  // no column at all (a fault once asked the host for 4294967276 columns and failed).
  const Matrix neg = quarterly({names[1], with(base, -5.0, -1.0)});
  ASSERT_TRUE(neg.r.clean()) << th::describe(neg.r);
  EXPECT_EQ(neg.rows, 2u);
  EXPECT_EQ(neg.cols, 0u);
  // A maximum of -inf is not finite: badMaturity (it once went through an undefined
  // conversion and failed as a result too large).
  Columns c = columns({names[1], names[2]});
  const th::Result neginf =
      quarterly_->call({&c.x0, &c.kappa, &c.theta, &c.sigma, &c.l, &c.mu, &c.T, &c.u});
  EXPECT_TRUE(neginf.raised("cirjump_quarterly_c:badMaturity")) << th::describe(neginf);
}

TEST_F(Grid, BothMatchRiccatiSolution) {
  const std::vector<Name> kinds = {
      base,
      {0.02, 0.5, 0.03, 0.1, 0.0, 0.05, 3.0, -1.0},  // no jumps
      {0.1, 1.2, 0.05, 0.3, 1.0, 0.1, 2.5, -1.0},
      {0.0, 0.2, 0.04, 0.15, 0.5, 0.2, 4.25, -1.0},  // x0 = 0
      {0.3, 0.05, 0.2, 0.6, 0.1, 0.5, 1.6, -1.0},    // slow reversion, high volatility
  };
  std::vector<Name> names;
  for (const Name& k : kinds)
    for (double u : {-1.0, -0.2, -4.0, 0.3, -1e-8, -1e-10}) names.push_back(with(k, k.T, u));

  const Matrix q = quarterly(names);
  ASSERT_TRUE(q.r.ok);
  ASSERT_EQ(q.cols, 17u);  // ceil(4 * 4.25)
  for (std::size_t i = 0; i < names.size(); ++i)
    for (std::size_t j = 0; j < q.cols; j += 3) {
      const double t = grid_start(names[i].T) + 0.25 * j;
      if (past_radicand(names[i])) {
        EXPECT_TRUE(std::isnan(q.at(i, j))) << "name " << i;
        continue;
      }
      const double want = reference(names[i], t);
      EXPECT_NEAR(q.at(i, j), want, 1e-10 * want)
          << "name " << i << " u " << names[i].u << " t " << t;
    }

  // Unsorted times, negative ones included, each its own evaluation.
  const std::vector<double> per_name = {0.013, 7.5, 0.5, 2.0, -0.4, 3.3};
  std::vector<double> t(names.size() * per_name.size());
  for (std::size_t i = 0; i < names.size(); ++i)
    for (std::size_t j = 0; j < per_name.size(); ++j)
      t[i + names.size() * j] = per_name[(j + i) % per_name.size()];
  const Matrix v = timed(names, t, per_name.size());
  ASSERT_TRUE(v.r.ok);
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (past_radicand(names[k % names.size()])) {
      EXPECT_TRUE(std::isnan(v.v[k])) << "name " << k % names.size();
      continue;
    }
    const double want = reference(names[k % names.size()], t[k]);
    EXPECT_NEAR(v.v[k], want, 1e-10 * want) << "name " << k % names.size() << " t " << t[k];
  }
}

// The same names on the quarterly grid's own times give the quarterly values bit for bit,
// NaN rows included, for every u outside the quarterly band.
TEST_F(Grid, TimedOnQuarterlyGridIsQuarterlyBitForBit) {
  std::mt19937_64 rng(2024);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Name> names;
  for (int i = 0; i < 400; ++i) {
    Name n;
    n.x0 = unit(rng) * 0.2;
    n.kappa = 0.01 + 2 * unit(rng);
    n.theta = unit(rng) * 0.1;
    n.sigma = i % 17 == 0 ? 0.0 : unit(rng) * 0.5;
    n.l = i % 5 == 0 ? 0.0 : unit(rng) * 2;
    n.mu = unit(rng) * 0.3;
    // Whole quarters, arbitrary maturities, negative ones.
    n.T = i % 4 == 0 ? std::floor(unit(rng) * 24) / 4 : unit(rng) * 6.5 - 0.5;
    const double mag = std::pow(10.0, unit(rng) * 13 - 12);
    n.u = (unit(rng) < 0.8 ? -mag : mag);
    names.push_back(n);
  }
  for (double u : {1e-10, -1e-10, 5e-11, 0.0, -0.0, 200.0, nan}) names.push_back(with(base, 2.6, u));
  names.push_back({0.02, 0.5, 0.03, nan, 0.2, 0.05, 1.0, -1.0});
  names.push_back({nan, 0.5, 0.03, 0.1, 0.2, 0.05, 1.0, -1.0});

  const Matrix q = quarterly(names);
  ASSERT_TRUE(q.r.ok);
  const Matrix v = timed(names, grid_times(names, q.cols), q.cols);
  ASSERT_TRUE(v.r.ok);
  std::size_t nan_rows = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (-1e-10 < names[i].u && names[i].u < 1e-10) {
      // The band's 1.0, or where 1.0 would be off by more than the guard's tolerance the
      // transform itself, which the times' closed form gives too (to rounding: there the
      // defined steps lose digits that the band's cancellation-free form keeps).
      for (std::size_t j = 0; j < q.cols; ++j)
        EXPECT_TRUE(q.at(i, j) == 1.0 || std::fabs(q.at(i, j) - v.at(i, j)) <= 1e-9)
            << "name " << i << " u " << names[i].u << " at " << j;
      continue;
    }
    EXPECT_TRUE(th::same_bits(q.row(i), v.row(i))) << "name " << i << " u " << names[i].u;
    if (std::isnan(q.at(i, 0))) ++nan_rows;
  }
  EXPECT_GT(nan_rows, 1u);  // u = 200 lies past kappa^2 / (2 sigma^2); u = NaN
}

TEST_F(Grid, BothFollowTheClosedFormAsWrittenBitForBit) {
  std::mt19937_64 rng(99);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Name> names;
  for (int i = 0; i < 300; ++i) {
    const double mag = std::pow(10.0, unit(rng) * 8 - 6);
    names.push_back({unit(rng) * 0.3, 0.01 + 3 * unit(rng), unit(rng) * 0.2,
                     i % 11 == 0 ? -0.1 : unit(rng) * 0.8, i % 3 == 0 ? 0.0 : unit(rng) * 3,
                     unit(rng) * 0.5, unit(rng) * 9, unit(rng) < 0.85 ? -mag : mag});
  }
  const Matrix q = quarterly(names);
  ASSERT_TRUE(q.r.ok);
  std::vector<double> t(names.size() * 5);
  for (double& x : t) x = unit(rng) * 12 - 1;
  const Matrix v = timed(names, t, 5);
  ASSERT_TRUE(v.r.ok);
  // Names the guard does not trust (volatility small against kappa theta, or near the
  // jump term's singular set) take the cancellation-free form instead, and only they.
  std::size_t guarded = 0;
  auto want = [&guarded](const Name& n, double time) {
    const double s = mgf_floored(n.sigma);
    if (!cirjump_mgf_untrusted(n.u, n.kappa, n.theta, s, n.l, n.mu)) return as_written(n, time);
    ++guarded;
    return std::exp(
        cirjump_exponent_accurate_real(n.u, n.x0, n.kappa, n.theta, s * s, n.l, n.mu, time));
  };
  std::vector<double> want_q, want_v;
  for (std::size_t j = 0; j < q.cols; ++j)
    for (std::size_t i = 0; i < names.size(); ++i)
      want_q.push_back(want(names[i], grid_start(names[i].T) + 0.25 * j));
  for (std::size_t k = 0; k < t.size(); ++k)
    want_v.push_back(want(names[k % names.size()], t[k]));
  EXPECT_GT(guarded, 0u);
  EXPECT_LT(guarded, (want_q.size() + want_v.size()) / 4);
  // NaN rows (negative sigma floors, radicands below 0) match as NaN: their sign bit
  // follows the compiler's operand order, which differs between builds.
  EXPECT_TRUE(th::same_values(q.v, want_q));
  EXPECT_TRUE(th::same_values(v.v, want_v));
}

// A volatility at or below 1e-5, negative or NaN is computed as 1e-5 on a local value;
// the caller's SIGMA is unchanged (every call here must leave its arguments intact).
TEST_F(Grid, VolatilityFloorLeavesArgumentAlone) {
  std::vector<Name> names;
  for (double s : {1e-5, 0.0, -0.0, -0.3, 1e-6, -inf, nan}) {
    Name n = with(base, 2.0, -1.0);
    n.sigma = s;
    names.push_back(n);
  }
  const Matrix q = quarterly(names);
  const Matrix v = timed(names, grid_times(names, q.cols), q.cols);
  ASSERT_TRUE(q.r.ok && v.r.ok);
  for (std::size_t i = 1; i < names.size(); ++i) {
    EXPECT_TRUE(th::same_bits(q.row(i), q.row(0))) << "sigma " << names[i].sigma;
    EXPECT_TRUE(th::same_bits(v.row(i), v.row(0))) << "sigma " << names[i].sigma;
  }
  // At s = 1e-5 the first coefficient -2 kappa theta / s^2 is about -3e8 and multiplies
  // a logarithm of a ratio within about 1e-10 of 1: the closed form keeps some 8 digits.
  EXPECT_NEAR(q.at(0, 7), reference(names[0], 2.0), 1e-7);
}

// Time 0 gives exactly 1.0 (E = 1, beta = 0, both logarithms ln 1); u = 0 of either sign
// gives rows of 1.0 whatever the parameters; any other u, however small, goes through the
// closed form in cirjump_timed_c, while cirjump_quarterly_c answers its band with 1.0.
TEST_F(Grid, ExactOnesAtTimeZeroAndAtZeroArgument) {
  const std::vector<Name> kinds = {base,
                                   {0.02, 0.5, 0.03, 0.1, 0.0, 0.05, 1.0, -3.0},
                                   {0.1, 1.2, 0.05, 0.0, 1.0, 0.1, 1.0, 0.4}};
  const Matrix z = timed(kinds, {0.0, 0.0, 0.0, -0.0, -0.0, -0.0}, 2);
  ASSERT_TRUE(z.r.ok);
  EXPECT_TRUE(th::same_bits(z.v, std::vector<double>(6, 1.0)));

  // u = 0: the closed form is 0/0 there; the true value is 1, even for parameters that
  // would give NaN elsewhere.
  std::vector<Name> zero = {
      with(base, 1.0, 0.0), with(base, 1.0, -0.0), {nan, nan, nan, nan, nan, nan, 1.0, 0.0}};
  const Matrix v = timed(zero, {0.5, 0.5, 0.5, 3.0, 3.0, 3.0, -1.0, -1.0, -1.0}, 3);
  EXPECT_TRUE(th::same_bits(v.v, std::vector<double>(9, 1.0)));

  // Inside the quarterly band but not zero: the closed form runs in cirjump_timed_c.
  const std::vector<Name> small = {with(base, 3.0, -5e-11), with(base, 3.0, 9.99e-11)};
  const Matrix s = timed(small, {3.0, 3.0}, 1);
  for (std::size_t i = 0; i < small.size(); ++i) {
    EXPECT_NE(s.v[i], 1.0) << small[i].u;
    EXPECT_NEAR(s.v[i], reference(small[i], 3.0), 1e-15) << small[i].u;
  }
  // The quarterly band is strict: +-1e-10 themselves go through the closed form.
  std::vector<Name> band;
  for (double u : {0.0, -0.0, 9.99e-11, -9.99e-11, 1e-10, -1e-10})
    band.push_back(with(base, 3.0, u));
  band.push_back({nan, nan, nan, nan, nan, nan, 3.0, 5e-11});
  const Matrix q = quarterly(band);
  ASSERT_TRUE(q.r.ok);
  for (std::size_t i : {0, 1, 2, 3, 6})
    EXPECT_TRUE(th::same_bits(q.row(i), std::vector<double>(q.cols, 1.0))) << i;
  for (std::size_t i : {4, 5}) {
    EXPECT_NE(q.at(i, 11), 1.0) << band[i].u;
    EXPECT_NEAR(q.at(i, 11), reference(band[i], 3.0), 1e-15) << band[i].u;
  }
}

TEST_F(Grid, ShapesAndOutputSlots) {
  const std::vector<Name> two = {base, with(base, 1.0, -2.0)};
  // n = 0: m-by-0; m = 0: 0-by-n.
  const Matrix a = timed(two, {}, 0);
  EXPECT_EQ(a.rows, 2u);
  EXPECT_EQ(a.cols, 0u);
  const Matrix b = timed({}, {}, 3);
  EXPECT_EQ(b.rows, 0u);
  EXPECT_EQ(b.cols, 3u);

  Columns c = columns(two);
  // TIMES with more rows than names would leave its last rows unread: refused.
  th::Array t3 = th::real(3, 2, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6});
  const th::Result wide =
      timed_->call({&c.x0, &c.kappa, &c.theta, &c.sigma, &c.l, &c.mu, &c.u, &t3});
  EXPECT_TRUE(wide.raised("cirjump_timed_c:badShape")) << th::describe(wide);
  EXPECT_EQ(wide.message, "cirjump_timed_c: TIMES must be 2-by-n (one row of times per row of "
                          "X0); it is 3-by-2.");

  // Names come from the rows of X0, a column: a row vector of three is refused (it was
  // read as one name), an m-by-0 X0 holds none.
  th::Array x0row = th::row({base.x0, 9.0, 9.0}), x0none = th::empty(3, 0),
            t1 = th::real(2, 1, {2.0, 2.0});
  const th::Result r1 =
      quarterly_->call({&x0row, &c.kappa, &c.theta, &c.sigma, &c.l, &c.mu, &c.T, &c.u});
  EXPECT_TRUE(r1.raised("cirjump_quarterly_c:badShape")) << th::describe(r1);
  EXPECT_EQ(r1.message, "cirjump_quarterly_c: X0 must be an m-by-1 column (one initial "
                        "intensity per name); it is 1-by-3.");
  const th::Result r1t = timed_->call({&x0row, &c.kappa, &c.theta, &c.sigma, &c.l, &c.mu, &c.u, &t1});
  EXPECT_TRUE(r1t.raised("cirjump_timed_c:badShape")) << th::describe(r1t);
  const th::Result two_out =
      quarterly_->call({&c.x0, &c.kappa, &c.theta, &c.sigma, &c.l, &c.mu, &c.T, &c.u}, 2);
  EXPECT_TRUE(two_out.raised("cirjump_quarterly_c:tooManyOutputs")) << th::describe(two_out);
  const Matrix r0 =
      finish(quarterly_->call({&x0none, &c.kappa, &c.theta, &c.sigma, &c.l, &c.mu, &c.T, &c.u}));
  EXPECT_EQ(r0.rows, 0u);
  EXPECT_EQ(r0.cols, 0u);
  const Matrix r0t =
      finish(timed_->call({&x0none, &c.kappa, &c.theta, &c.sigma, &c.l, &c.mu, &c.u, &t1}));
  EXPECT_EQ(r0t.rows, 0u);
  EXPECT_EQ(r0t.cols, 1u);

  // nlhs = 0 still fills the one slot the host offers; a complex argument is read by its
  // real part.
  const Matrix n0 =
      finish(quarterly_->call({&c.x0, &c.kappa, &c.theta, &c.sigma, &c.l, &c.mu, &c.T, &c.u}, 0));
  const Matrix ref = quarterly(two);
  EXPECT_TRUE(th::same_bits(n0.v, ref.v));
  th::Array cu = th::complex(2, 1, {base.u, -2.0}, {7.0, 7.0});
  const Matrix cx =
      finish(quarterly_->call({&c.x0, &c.kappa, &c.theta, &c.sigma, &c.l, &c.mu, &c.T, &cu}));
  EXPECT_TRUE(th::same_bits(cx.v, ref.v));
}

TEST_F(Grid, BadArgumentsRaiseErrors) {
  th::Array p3 = th::column({0.1, 0.2, 0.3}), p2 = th::column({0.1, 0.2}), e = th::empty(0, 0);
  th::Array T3 = th::column({1.0, 2.0, 3.0}), u3 = th::column({-1.0, -1.0, -1.0});
  th::Array Tnan = th::column({1.0, 3.0, nan}), Tinf = th::column({inf, 1.0, 1.0}),
            Thuge = th::column({1.0, 6e8, 1.0}),
            Tedge = th::column({536870911.75 + 1e-7, 1.0, 1.0});
  th::Array times3 = th::real(3, 2, {0, 1, 2, 3, 4, 5}),
            times2 = th::real(2, 3, {0, 1, 2, 3, 4, 5}), timesrow = th::row({1, 2, 3, 4, 5, 6});
  th::Array i32 = th::of_class(th::Int32, 3, 1), sp = th::sparse(3, 1, 1),
            single = th::of_class(th::Single, 3, 1), chr = th::of_class(th::Char, 3, 1);
  struct Case {
    const char* what;
    const th::Mex* fn;
    std::vector<const th::Array*> args;
    const char* reason;
    const char* message;  // checked when given
  };
  const th::Mex* Q = quarterly_;
  const th::Mex* V = timed_;
  const std::vector<Case> cases = {
      {"no arguments", Q, {}, "notEnoughInputs", nullptr},
      {"seven arguments",
       V,
       {&p3, &p3, &p3, &p3, &p3, &p3, &u3},
       "notEnoughInputs",
       "cirjump_timed_c: 8 input arguments are required, 7 were given."},
      {"short KAPPA",
       Q,
       {&p3, &p2, &p3, &p3, &p3, &p3, &T3, &u3},
       "tooShort",
       "cirjump_quarterly_c: KAPPA must have at least 3 elements, one per row of X0; it is 2-by-1."},
      {"short THETA", V, {&p3, &p3, &p2, &p3, &p3, &p3, &u3, &times3}, "tooShort", nullptr},
      {"empty SIGMA", Q, {&p3, &p3, &p3, &e, &p3, &p3, &T3, &u3}, "tooShort", nullptr},
      {"short L", V, {&p3, &p3, &p3, &p3, &p2, &p3, &u3, &times3}, "tooShort", nullptr},
      {"short MU", Q, {&p3, &p3, &p3, &p3, &p3, &p2, &T3, &u3}, "tooShort", nullptr},
      {"short T", Q, {&p3, &p3, &p3, &p3, &p3, &p3, &p2, &u3}, "tooShort", nullptr},
      {"short U", Q, {&p3, &p3, &p3, &p3, &p3, &p3, &T3, &p2}, "tooShort", nullptr},
      {"short U (timed)",
       V,
       {&p3, &p3, &p3, &p3, &p3, &p3, &p2, &times3},
       "tooShort",
       "cirjump_timed_c: U must have at least 3 elements, one per row of X0; it is 2-by-1."},
      {"TIMES with fewer rows",
       V,
       {&p3, &p3, &p3, &p3, &p3, &p3, &u3, &times2},
       "badShape",
       "cirjump_timed_c: TIMES must be 3-by-n (one row of times per row of X0); it is 2-by-3."},
      {"TIMES a row", V, {&p3, &p3, &p3, &p3, &p3, &p3, &u3, &timesrow}, "badShape", nullptr},
      {"NaN last maturity",
       Q,
       {&p3, &p3, &p3, &p3, &p3, &p3, &Tnan, &u3},
       "badMaturity",
       "cirjump_quarterly_c: the largest maturity in T must be finite and at most 536870911.75 "
       "years, so that its quarters fit a 32-bit count."},
      {"infinite maturity", Q, {&p3, &p3, &p3, &p3, &p3, &p3, &Tinf, &u3}, "badMaturity", nullptr},
      {"huge maturity",
       Q,
       {&p3, &p3, &p3, &p3, &p3, &p3, &Thuge, &u3},
       "badMaturity",
       nullptr},
      {"maturity just past the count range",
       Q,
       {&p3, &p3, &p3, &p3, &p3, &p3, &Tedge, &u3},
       "badMaturity",
       nullptr},
      {"int32 X0", Q, {&i32, &p3, &p3, &p3, &p3, &p3, &T3, &u3}, "notDouble", nullptr},
      {"single TIMES", V, {&p3, &p3, &p3, &p3, &p3, &p3, &u3, &single}, "notDouble", nullptr},
      {"char MU", V, {&p3, &p3, &p3, &p3, &p3, &chr, &u3, &times3}, "notDouble", nullptr},
      {"sparse T", Q, {&p3, &p3, &p3, &p3, &p3, &p3, &sp, &u3}, "sparseInput", nullptr},
  };
  for (const Case& c : cases) {
    std::vector<const mxArray*> args;
    for (const th::Array* a : c.args) args.push_back(a->get());
    const th::Result r = c.fn->call(args, 1);
    EXPECT_TRUE(r.raised(c.fn->name() + ":" + c.reason)) << c.what << ": " << th::describe(r);
    EXPECT_TRUE(r.args_intact) << c.what;
    EXPECT_EQ(r.leaked_arrays + r.leaked_blocks, 0) << c.what;
    EXPECT_EQ(r.message.rfind(c.fn->name() + ": ", 0), 0u) << c.what << ": " << r.message;
    if (c.message != nullptr) {
      EXPECT_EQ(r.message, c.message) << c.what;
    }
  }
}

}  // namespace
