// factor_default_pmf_c2 through its built artifact: the banded recursion against brute
// force enumeration of every default set, the band examples, bit-for-bit agreement with
// a plain transcription over hostile sweeps, shapes and argument errors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "tests/distributions/calls.h"
#include "tests/distributions/reference.h"

namespace {

using dist_test::run;

class FactorPmf : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { m_ = new th::Mex("factor_default_pmf_c2"); }
  static void TearDownTestSuite() { delete m_; }

  static std::vector<double> pmf(const std::vector<double>& a, const std::vector<double>& w,
                                 double x) {
    th::Array aa = th::column(a), ww = th::row(w), xx = th::scalar(x);
    return run(*m_, {&aa, &ww, &xx});
  }
  // a = 0: every probability is 1 - w, whatever x.
  static std::vector<double> pmf_of(const std::vector<double>& p) {
    std::vector<double> w;
    for (double q : p) w.push_back(1 - q);
    return pmf(std::vector<double>(p.size(), 0.0), w, 0.7);
  }

  static th::Mex* m_;
};

th::Mex* FactorPmf::m_ = nullptr;

TEST_F(FactorPmf, BandExamples) {
  EXPECT_EQ(pmf({}, {}, 1.0), std::vector<double>{1.0});
  EXPECT_EQ(pmf_of({0.5, 0.5}), (std::vector<double>{0.25, 0.5, 0.25}));
  // All zero: S = 0, L = 8; every count above zero is exactly 0.
  const std::vector<double> zeros = pmf_of(std::vector<double>(12, 0.0));
  ASSERT_EQ(zeros.size(), 13u);
  EXPECT_EQ(zeros[0], 1.0);
  for (std::size_t k = 1; k < zeros.size(); ++k) EXPECT_EQ(th::bits(zeros[k]), 0u) << k;

  // 30 names at 0.01: K = 12, so counts 13..30 are dropped, 12 is kept (about 7.2e-17).
  const std::vector<double> p30 = pmf_of(std::vector<double>(30, 0.01));
  ASSERT_EQ(p30.size(), 31u);
  for (int k = 13; k <= 30; ++k) EXPECT_EQ(th::bits(p30[k]), 0u) << k;
  EXPECT_NEAR(p30[12], 7.2e-17, 0.05e-17);
  // 100 names at 0.3: K = trunc(38 + 8 sqrt(30)) = 81.
  const std::vector<double> p100 = pmf_of(std::vector<double>(100, 0.3));
  ASSERT_EQ(p100.size(), 101u);
  EXPECT_GT(p100[81], 0.0);
  for (int k = 82; k <= 100; ++k) EXPECT_EQ(th::bits(p100[k]), 0u) << k;
  // Inside the band: the binomial probabilities of 1 - 0.7 as the double computes it.
  long double c = 1;  // C(100, k)
  const long double qd = 1 - 0.7;
  for (int k = 0; k <= 81; ++k) {
    const long double want = c * std::pow(qd, (long double)k) *
                             std::pow(1 - qd, (long double)(100 - k));
    EXPECT_NEAR(p100[k], want, 1e-13 * want + 1e-300) << k;
    c = c * (100 - k) / (k + 1);
  }

  // A certain default shifts the rest up by one count.
  const std::vector<double> base = pmf_of({0.2, 0.7, 0.4});
  const std::vector<double> shifted = pmf_of({0.2, 1.0, 0.7, 0.4});
  EXPECT_EQ(shifted[0], 0.0);
  for (std::size_t k = 0; k < base.size(); ++k) EXPECT_NEAR(shifted[k + 1], base[k], 1e-16) << k;
}

// Every entry against the enumeration of all default sets, for portfolios small enough
// to enumerate; above the band entries are exactly 0. Probabilities outside [0, 1] (w
// above 1, negative loadings or factor values) follow the same algebra: their band
// collapses to n when S is negative.
TEST_F(FactorPmf, MatchesEnumerationOfDefaultSets) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> u(0, 1);
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 1 + trial % 14;
    const bool hostile = trial % 5 == 4;
    std::vector<double> a(n), w(n);
    for (int i = 0; i < n; ++i) {
      a[i] = hostile ? 4 * u(rng) - 2 : 2 * u(rng);
      w[i] = hostile ? 2.5 * u(rng) : u(rng);
    }
    // Small p now and then, so the band cuts (K = 8 + ... < n).
    if (trial % 3 == 0)
      for (double& wi : w) wi = 1 - 0.01 * u(rng);
    const double x = hostile ? 3 * u(rng) - 1.5 : u(rng);
    const std::vector<double> got = pmf(a, w, x);
    ASSERT_EQ(got.size(), std::size_t(n) + 1);

    std::vector<double> p(n);
    std::vector<long double> pl(n);
    for (int i = 0; i < n; ++i) pl[i] = p[i] = 1 - w[i] * std::exp((-x) * a[i]);
    const std::uint32_t l = ref::band(p.data(), n);
    const ref::Exact e = ref::enumerate(pl);
    for (int k = 0; k <= n; ++k) {
      if (std::uint32_t(k) > l) {
        EXPECT_EQ(th::bits(got[k]), 0u) << "trial " << trial << " k " << k;
      } else {
        const double tol = 8 * n * dist_test::eps() * (double)e.magnitude[k] + 1e-300;
        EXPECT_NEAR(got[k], (double)e.value[k], tol)
            << "trial " << trial << " k " << k;
      }
    }
  }
}

// The band rule at its corners: S negative or NaN converts K to a negative number and
// keeps the full range; a large S caps L at n.
TEST_F(FactorPmf, BandCorners) {
  // p = -1 for 20 names (w = 2, x = 0): S = -20, L = n; entries are (-1)^k C(20,k) 2^(20-k).
  const std::vector<double> neg =
      pmf(std::vector<double>(20, 1.0), std::vector<double>(20, 2.0), 0.0);
  long double c = 1;
  for (int k = 0; k <= 20; ++k) {
    EXPECT_EQ(neg[k], (double)(c * std::ldexp(k % 2 ? -1.0L : 1.0L, 20 - k))) << k;
    c = c * (20 - k) / (k + 1);
  }
  // A NaN probability makes S NaN and every entry it reaches NaN.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> withnan = pmf({0.0, 0.0, 0.0}, {0.5, nan, 0.5}, 1.0);
  for (double v : withnan) EXPECT_TRUE(std::isnan(v));
  // S = 1e6 probabilities far above 1: K is out of the int32 range, L = n.
  const std::vector<double> huge = pmf({0.0, 0.0}, {-5e5, -5e5}, 1.0);
  const double q = 1 + 5e5;
  EXPECT_EQ(huge[2], q * q);
  EXPECT_EQ(huge[1], (1 - q) * q + q * (1 - q));
}

// The band limit where (S + 8) + 8 sqrt(S) sits within rounding of an integer: the limit
// is that expression in double arithmetic, grouped as written, then truncated. Each case
// keeps count K (nonzero) and drops K + 1 on; the other evaluation named in the case
// lands one count lower and would zero count K.
TEST_F(FactorPmf, BandLimitAtTruncationEdge) {
  struct Case {
    const char* lower_by;
    std::size_t n;
    double w;  // every name, a = 0: p = 1 - w
    std::size_t k;
  };
  const std::vector<Case> cases = {
      // S = 0.99999999999999956: exact arithmetic gives 16.99...
      {"S + (8 + 8 sqrt(S)), or extended precision", 28, 0.9642857142857143, 17},
      {"extended precision", 30, 0.96666666666666667, 17},
      {"(S + 8 sqrt(S)) + 8, or extended precision", 30, 0.8666666666666667, 28},
      {"S + (8 + 8 sqrt(S)), or extended precision", 21, 0.98383835998317715, 13},
      {"S + (8 + 8 sqrt(S)), or extended precision", 25, 0.90168459610560703, 23},
  };
  for (const Case& c : cases) {
    const std::vector<double> got = pmf(std::vector<double>(c.n, 0.0),
                                        std::vector<double>(c.n, c.w), 0.0);
    ASSERT_EQ(got.size(), c.n + 1);
    EXPECT_GT(got[c.k], 0.0) << "n " << c.n << ": count " << c.k << " dropped, as by "
                             << c.lower_by;
    for (std::size_t k = c.k + 1; k <= c.n; ++k)
      EXPECT_EQ(th::bits(got[k]), 0u) << "n " << c.n << ", count " << k;
  }
}

// Bit-for-bit against the plain transcription of the recursion over random and hostile
// portfolios of every size up to a few hundred names, bands cut or not.
TEST_F(FactorPmf, SameBitsAsTranscription) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(0, 1);
  for (int trial = 0; trial < 200; ++trial) {
    const int n = trial < 50 ? trial : int(u(rng) * 400);
    std::vector<double> a(n), w(n);
    const int mode = trial % 4;
    for (int i = 0; i < n; ++i) {
      a[i] = mode == 3 ? 6 * u(rng) - 3 : 3 * u(rng);
      w[i] = mode == 0 ? 1 - 0.02 * u(rng) : mode == 3 ? 3 * u(rng) - 1 : u(rng);
    }
    const double x = mode == 3 ? 2 * u(rng) - 1 : u(rng) * 2;
    EXPECT_TRUE(dist_test::same(pmf(a, w, x), ref::factor(a, w, x))) << "trial " << trial;
  }
}

// x = 0 gives 1 - w[i] exactly; exp alone (no polynomial) at y just below 0.1.
TEST_F(FactorPmf, ProbabilitiesFromTheFactor) {
  EXPECT_EQ(pmf({3.0}, {0.25}, 0.0), (std::vector<double>{0.25, 0.75}));
  const double x = std::nextafter(0.1, 0.0);
  const std::vector<double> got = pmf({1.0}, {1.0}, x);
  EXPECT_EQ(got[0], 1 - (1 - std::exp(-x)));
}

TEST_F(FactorPmf, ShapesAndArguments) {
  // n is the column count of W, a row: a column or a matrix W would leave names unread and
  // is refused; a complex W uses its real part; A may be either way round.
  th::Array a = th::column({0.5, 0.5, 0.5}), wcol = th::column({0.9, 0.8, 0.7}),
            wmat = th::real(2, 2, {0.9, 0.8, 0.7, 0.6}), x = th::scalar(1.0);
  const th::Result col = m_->call({&a, &wcol, &x});
  EXPECT_TRUE(col.raised("factor_default_pmf_c2:badShape")) << th::describe(col);
  EXPECT_EQ(col.message, "factor_default_pmf_c2: W must be a 1-by-n row (one survival term per "
                         "name); it is 3-by-1.");
  EXPECT_TRUE(m_->call({&a, &wmat, &x}).raised("factor_default_pmf_c2:badShape"));
  th::Array wrow = th::row({0.9, 0.8, 0.7}), arow = th::row({0.5, 0.5, 0.5, 9.0});
  const th::Result r = m_->call({&arow, &wrow, &x}, 0);
  ASSERT_TRUE(r.clean()) << th::describe(r);
  EXPECT_EQ(r.out[0].rows(), 4u);
  EXPECT_EQ(r.out[0].cols(), 1u);
  EXPECT_TRUE(dist_test::same(r.out[0].re(), ref::factor({0.5, 0.5, 0.5}, {0.9, 0.8, 0.7}, 1.0)));
  th::Array wc = th::complex(1, 3, {0.9, 0.8, 0.7}, {5, 5, 5});
  EXPECT_TRUE(dist_test::same(run(*m_, {&arow, &wc, &x}), r.out[0].re()));
  EXPECT_TRUE(dist_test::same(run(*m_, {&a, &wrow, &x}), r.out[0].re()));
  // X is its first element.
  th::Array xs = th::row({1.0, 7.0, -3.0});
  EXPECT_TRUE(dist_test::same(run(*m_, {&a, &wrow, &xs}), r.out[0].re()));
  EXPECT_TRUE(m_->call({&a, &wrow, &x}, 2).raised("factor_default_pmf_c2:tooManyOutputs"));
}

TEST_F(FactorPmf, ArgumentErrors) {
  th::Array a = th::column({0.5, 0.5, 0.5}), w = th::row({0.9, 0.8, 0.7}), x = th::scalar(1.0);
  th::Array a2 = th::column({0.5, 0.5}), empty = th::empty(0, 0), w0 = th::empty(0, 3),
            i32 = th::of_class(th::Int32, 1, 3), sp = th::sparse(1, 3, 1);
  dist_test::expect_errors(*m_, {
      {"no arguments", {}, "notEnoughInputs"},
      {"two arguments", {&a, &w}, "notEnoughInputs"},
      {"A shorter than W", {&a2, &w, &x}, "tooShort"},
      {"W 0-by-3", {&a, &w0, &x}, "tooShort"},
      {"empty X", {&a, &w, &empty}, "emptyInput"},
      {"int32 W", {&a, &i32, &x}, "notDouble"},
      {"sparse W", {&a, &sp, &x}, "sparseInput"},
  });
  const th::Result r = m_->call({&a2, &w, &x}, 1);
  EXPECT_EQ(r.message,
            "factor_default_pmf_c2: A must have at least 3 elements, one per column of W; it is "
            "2-by-1.");
}

}  // namespace
