// mixed_default_pmf3 through its built artifact: quadrature of every rule against a
// factor density whose integrals are known in closed form, the Taylor branch at its
// boundary, the defined NaN results, bit-for-bit agreement with a plain transcription,
// the defining rule values, shapes and argument errors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "distributions/quadrature_default_pmf.h"
#include "tests/distributions/calls.h"
#include "tests/distributions/reference.h"

namespace {

using dist_test::run;
using Vec = std::vector<double>;
using ld = long double;

class MixedPmf : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    m_ = new th::Mex("mixed_default_pmf3");
    factor_ = new th::Mex("factor_default_pmf_c2");
  }
  static void TearDownTestSuite() {
    delete m_;
    delete factor_;
  }

  // dens is npts-by-(columns) column-major; a mode other than "" is passed as the
  // option 'Accuracy', mode.
  static Vec pmf(const Vec& a, const Vec& w, const Vec& breaks, std::size_t npts, const Vec& dens,
                 const std::string& mode = "") {
    th::Array aa = th::column(a), ww = th::row(w), bb = th::row(breaks),
              dd = th::real(npts, npts == 0 ? 0 : dens.size() / npts, dens),
              name = th::text("Accuracy"), value = th::text(mode);
    if (mode.empty()) return run(*m_, {&aa, &ww, &bb, &dd});
    return run(*m_, {&aa, &ww, &bb, &dd, &name, &value});
  }

  static th::Mex* m_;
  static th::Mex* factor_;
};

th::Mex* MixedPmf::m_ = nullptr;
th::Mex* MixedPmf::factor_ = nullptr;

// The exact Gauss-Legendre rules in long double, from their closed forms.
void exact_rule(int npts, std::vector<ld>& z, std::vector<ld>& om) {
  const ld r30 = std::sqrt(30.0L), r70 = std::sqrt(70.0L);
  switch (npts) {
    case 2: z = {-1 / std::sqrt(3.0L), 1 / std::sqrt(3.0L)}; om = {1, 1}; break;
    case 3: {
      const ld s = std::sqrt(15.0L) / 5;
      z = {-s, 0, s};
      om = {5.0L / 9, 8.0L / 9, 5.0L / 9};
      break;
    }
    case 4: {
      const ld o = std::sqrt(525 + 70 * r30) / 35, i = std::sqrt(525 - 70 * r30) / 35;
      const ld wo = (18 - r30) / 36, wi = (18 + r30) / 36;
      z = {-o, -i, i, o};
      om = {wo, wi, wi, wo};
      break;
    }
    case 5: {
      const ld o = std::sqrt(245 + 14 * r70) / 21, i = std::sqrt(245 - 14 * r70) / 21;
      const ld wo = (322 - 13 * r70) / 900, wi = (322 + 13 * r70) / 900;
      z = {-o, -i, 0, i, o};
      om = {wo, wi, 128.0L / 225, wi, wo};
      break;
    }
  }
}

// The stored rules are the defining doubles. Four of them sit one unit in the last place
// from the double nearest the exact value; the rest are the nearest double. A "more
// accurate" constant or a closed form computed at run time fails here.
TEST(GaussLegendreRule, DefiningValues) {
  struct Off {
    int npts;
    bool node;
    int index;
  };
  const std::vector<Off> one_ulp_off = {{2, true, 0}, {2, true, 1}, {4, true, 0}, {4, true, 3},
                                        {4, false, 0}, {4, false, 3}, {5, true, 1}, {5, true, 3}};
  for (int npts = 2; npts <= 5; ++npts) {
    const double *z = nullptr, *om = nullptr;
    ASSERT_TRUE(gauss_legendre_rule(npts, &z, &om));
    std::vector<ld> ez, eom;
    exact_rule(npts, ez, eom);
    for (int i = 0; i < npts; ++i) {
      for (bool node : {true, false}) {
        const double got = node ? z[i] : om[i];
        const double nearest = static_cast<double>(node ? ez[i] : eom[i]);
        bool off = false;
        for (const Off& o : one_ulp_off) off |= o.npts == npts && o.node == node && o.index == i;
        const bool one_ulp =
            got == std::nextafter(nearest, 2.0) || got == std::nextafter(nearest, -2.0);
        EXPECT_TRUE(off ? one_ulp : got == nearest) << npts << (node ? " node " : " weight ") << i;
      }
    }
  }
  for (int npts : {0, 1, 6, 100}) {
    const double *z = nullptr, *om = nullptr;
    EXPECT_FALSE(gauss_legendre_rule(npts, &z, &om)) << npts;
  }
}

// A portfolio with exp(-a x) survival terms (y >= 0.1 at every node, so exp alone) and
// the factor density f(x) = lambda exp(-lambda x) on [b0, bG]: every conditional
// probability is a sum of c exp(-alpha x), integrated in closed form. The quadrature
// must land within the rule's own error bound,
// h^(2m+1) (m!)^4 / ((2m+1) ((2m)!)^3) max |g^(2m)|, summed over the intervals.
TEST_F(MixedPmf, QuadratureMatchesClosedFormIntegral) {
  const ld lambda = 0.7L;
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(0, 1);
  for (int trial = 0; trial < 12; ++trial) {
    const int n = 1 + trial % 5;
    Vec a(n), w(n);
    for (int i = 0; i < n; ++i) {
      a[i] = 0.5 + 1.5 * u(rng);
      w[i] = 0.3 + 0.7 * u(rng);
    }
    // Uneven grid on [0.2, 8].
    const int intervals = 30 + trial;
    Vec b = {0.2};
    Vec cuts;
    for (int j = 1; j < intervals; ++j) cuts.push_back(0.2 + 7.8 * u(rng));
    std::sort(cuts.begin(), cuts.end());
    b.insert(b.end(), cuts.begin(), cuts.end());
    b.push_back(8.0);

    // Terms (-1)^|E| prod_{i not in D, or in E} w_i exp(-a_i x) for default sets D, E in D.
    std::vector<std::vector<std::pair<ld, ld>>> terms(n + 1);  // (coefficient, alpha)
    for (unsigned d = 0; d < (1u << n); ++d) {
      const int k = __builtin_popcount(d);
      for (unsigned e = d;; e = (e - 1) & d) {
        ld coef = (__builtin_popcount(e) % 2) ? -1 : 1, alpha = 0;
        for (int i = 0; i < n; ++i)
          if (!(d >> i & 1) || (e >> i & 1)) {
            coef *= w[i];
            alpha += a[i];
          }
        terms[k].push_back({coef, alpha});
        if (e == 0) break;
      }
    }
    const ld lo = b.front(), hi = b.back();
    auto integral = [&](ld alpha) {
      const ld beta = alpha + lambda;
      return lambda / beta * (std::exp(-beta * lo) - std::exp(-beta * hi));
    };
    const ld mass = integral(0);

    for (int npts = 2; npts <= 5; ++npts) {
      std::vector<ld> ez, eom;
      exact_rule(npts, ez, eom);
      Vec dens;
      for (int j = 0; j < intervals; ++j)
        for (int i = 0; i < npts; ++i) {
          const double t = b[j] + ((double(ez[i]) + 1) * 0.5) * (b[j + 1] - b[j]);
          dens.push_back(double(lambda * std::exp(-lambda * t)));
        }
      ld fact = 1, fact2 = 1;
      for (int i = 2; i <= npts; ++i) fact *= i;
      for (int i = 2; i <= 2 * npts; ++i) fact2 *= i;
      const ld c_m = std::pow(fact, 4) / ((2 * npts + 1) * std::pow(fact2, 3));
      auto bound = [&](ld coef, ld alpha) {
        const ld beta = alpha + lambda;
        ld s = 0;
        for (int j = 0; j < intervals; ++j) {
          const ld h = b[j + 1] - b[j];
          s += std::pow(h, 2 * npts + 1) * c_m * std::fabs(coef) * lambda *
               std::pow(beta, 2 * npts) * std::exp(-beta * b[j]);
        }
        return s;
      };

      const Vec got = pmf(a, w, b, npts, dens);
      ASSERT_EQ(got.size(), std::size_t(n) + 1);
      ld total_bound = bound(1, 0);
      for (int k = 0; k <= n; ++k) {
        ld want = 0, err = 0;
        for (auto [coef, alpha] : terms[k]) {
          want += coef * integral(alpha);
          err += bound(coef, alpha);
        }
        want /= mass;
        const ld tol = (err + std::fabs(want) * total_bound) / mass * 1.01L + 1e-14L;
        EXPECT_NEAR(got[k], double(want), double(tol))
            << "trial " << trial << " npts " << npts << " k " << k;
      }
    }
  }
}

// y = t * a at exactly 0.1 takes exp(-y); one step below takes the polynomial, which
// exceeds exp(-y) there by about 8.2e-8. Negative y always takes the polynomial. One
// name, one interval, weight only on the middle node of the 3-point rule, so P(N = 0)
// is the survival term at t = b1 / 2 up to rounding.
TEST_F(MixedPmf, TaylorBranchBoundary) {
  auto poly = [](ld y) { return 1 - y + y * y / 2 - y * y * y / 6 + y * y * y * y / 24; };
  struct Case {
    double b1, a;
    ld want;
    double rel;  // P(N = 0) = c0 / (c0 + c1); far out c0 + c1 = 1 cancels to ulps of c0
  };
  const double below = std::nextafter(0.2, 0.0);
  const std::vector<Case> cases = {
      {0.2, 1.0, std::exp(-0.1L), 4e-16},
      {below, 1.0, poly(below / 2), 4e-16},
      {0.2, -1.0, poly(-0.1L), 4e-16},
      {100.0, -1.0, poly(-50.0L), 1e-10},
      {0.4, 1.0, std::exp(-0.2L), 4e-16},
  };
  for (const Case& c : cases) {
    const Vec got = pmf({c.a}, {1.0}, {0.0, c.b1}, 3, {0.0, 1.0, 0.0});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0], double(c.want), c.rel * double(std::fabs(c.want)))
        << "b1 " << c.b1 << " a " << c.a;
  }
  // The two branches differ visibly at the boundary.
  EXPECT_GT(poly(0.1L) - std::exp(-0.1L), 8e-8L);
}

// The survival term to the last bit. One name with w = 1 on [0, 1], 2-point rule, all
// weight on the lower node (f = (1 * 0.5) * 1 * 2 = 1): P = (s, 1 - s) exactly, s the
// survival term at y = t * a, t = 0.21132486540518708. The first two sit where every
// other evaluation of the polynomial differs in the last bits: y^3 * (-1/6), Horner's
// form, extended precision, sums regrouped from the right. The last two straddle 0.1.
TEST_F(MixedPmf, SurvivalTermToTheBit) {
  struct Case {
    double a;
    double s;  // P(N = 0)
    double q;  // P(N = 1)
  };
  const std::vector<Case> cases = {
      {0.45685377358490564, 0x1.d0e160fdf8ad2p-1, 0x1.78f4f8103a97p-4},  // y = 0.0965...
      {-1.1621, 0x1.47424fd96a883p+0, -0x1.1d093f65aa20cp-2},            // y = -0.2455...
      {0.47320508075688777, 0x1.cf46dc5d63887p-1, 0x1.85c91d14e3bc8p-4},  // y just below 0.1
      {0.47320508075688783, 0x1.cf46d99d52b3ap-1, 0x1.85c933156a63p-4},   // y = 0.1: exp(-0.1)
  };
  for (const Case& c : cases) {
    const Vec got = pmf({c.a}, {1.0}, {0.0, 1.0}, 2, {2.0, 0.0});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(th::bits(got[0]), th::bits(c.s)) << "a " << c.a << ": " << got[0];
    EXPECT_EQ(th::bits(got[1]), th::bits(c.q)) << "a " << c.a << ": " << got[1];
  }
}

// The band of the conditional step where (S + 8) + 8 sqrt(S) is within rounding of 17:
// 28 names at p = 1 - 27/28, S = 0.99999999999999956, keep count 17 and drop 18 on.
TEST_F(MixedPmf, BandLimitAtTruncationEdge) {
  const Vec got = pmf(Vec(28, 0.0), Vec(28, 0.9642857142857143), {-1.0, 2.0}, 3, {1, 1, 1});
  ASSERT_EQ(got.size(), 29u);
  EXPECT_GT(got[17], 0.0);
  for (int k = 18; k <= 28; ++k) EXPECT_EQ(th::bits(got[k]), 0u) << k;
}

TEST_F(MixedPmf, DefinedNaNResults) {
  const Vec a = {0.5, 1.0}, w = {0.9, 0.8}, b = {0.0, 1.0, 2.0};
  struct Case {
    const char* what;
    Vec breaks;
    std::size_t npts;
    Vec dens;
  };
  const std::vector<Case> cases = {
      {"rule of 0 points", b, 0, {}},
      {"rule of 1 point", b, 1, {1, 1}},
      {"rule of 6 points", b, 6, Vec(12, 1.0)},
      {"rule of 7 points", b, 7, Vec(14, 1.0)},
      {"no breaks", {}, 3, Vec(6, 1.0)},
      {"one break", {0.5}, 5, {}},
      {"all densities zero", b, 3, Vec(6, 0.0)},
  };
  for (const Case& c : cases) {
    const Vec got = pmf(a, w, c.breaks, c.npts, c.dens);
    ASSERT_EQ(got.size(), 3u) << c.what;
    for (double v : got) EXPECT_TRUE(std::isnan(v)) << c.what;
  }
  // No names: (1) while the total weight is not zero.
  EXPECT_EQ(pmf({}, {}, b, 2, {1, 2, 3, 4}), Vec{1.0});
  EXPECT_TRUE(std::isnan(pmf({}, {}, b, 2, Vec(4, 0.0))[0]));
}

// Without loadings the factor drops out: the banded Poisson-binomial distribution of
// 1 - w, renormalised to sum to 1, band zeros included.
TEST_F(MixedPmf, NoLoadingGivesRenormalisedConditional) {
  const Vec w(30, 0.99), a(30, 0.0);
  th::Array aa = th::column(a), ww = th::row(w), x = th::scalar(0.3);
  const Vec cond = run(*factor_, {&aa, &ww, &x});
  long double total = 0;
  for (double v : cond) total += v;
  const Vec got = pmf(a, w, {-1.0, 0.0, 0.5, 2.0}, 4, {1, 2, 3, 4, 0.5, 0.5, 0.5, 0.5, 2, 1, 1, 2});
  ASSERT_EQ(got.size(), 31u);
  for (int k = 0; k <= 30; ++k) {
    if (k > 12) {
      EXPECT_EQ(th::bits(got[k]), 0u) << k;
    } else {
      EXPECT_NEAR(got[k], double(cond[k] / total), 16 * dist_test::eps() * cond[k]) << k;
    }
  }
}

// Bit-for-bit against the transcription: every rule size (supported or not), grids of
// any length and order, negative factor values and loadings (the polynomial branch),
// negative densities, survival terms above 1; in either accuracy, the defined one also
// when asked for by name.
TEST_F(MixedPmf, SameBitsAsTranscription) {
  std::mt19937_64 rng(23);
  std::uniform_real_distribution<double> u(0, 1);
  for (int trial = 0; trial < 200; ++trial) {
    const int n = trial < 30 ? trial : int(u(rng) * 250);
    const std::uint32_t npts = trial % 8;
    const int g = int(u(rng) * 10);
    const int mode = trial % 3;
    Vec a(n), w(n), b(g), dens(std::size_t(npts) * (g > 1 ? g - 1 : 0));
    for (int i = 0; i < n; ++i) {
      a[i] = mode == 2 ? 2 * u(rng) - 1 : 0.5 * u(rng);
      w[i] = mode == 2 ? 2 * u(rng) : 1 - (mode == 1 ? 0.05 : 1.0) * u(rng);
    }
    double at = mode == 2 ? -3 : 0;
    for (int j = 0; j < g; ++j) b[j] = at += 0.05 + u(rng);
    for (double& d : dens) d = mode == 2 ? 2 * u(rng) - 0.5 : u(rng);
    const Vec defined = ref::mixed(a, w, b, dens, npts);
    EXPECT_TRUE(dist_test::same(pmf(a, w, b, npts, dens), defined))
        << "trial " << trial << " n " << n << " npts " << npts << " G " << g;
    EXPECT_TRUE(dist_test::same(pmf(a, w, b, npts, dens, "Defined"), defined)) << "trial " << trial;
    EXPECT_TRUE(dist_test::same(pmf(a, w, b, npts, dens, "full"),
                                ref::mixed(a, w, b, dens, npts, true)))
        << "full accuracy, trial " << trial << " n " << n << " npts " << npts << " G " << g;
  }
}

TEST_F(MixedPmf, ShapesAndArguments) {
  th::Array a = th::column({0.5, 0.7}), w = th::row({0.9, 0.8}), b = th::row({0.0, 1.0, 2.0}),
            d = th::real(2, 2, {1, 1, 1, 1});
  const th::Result r = m_->call({&a, &w, &b, &d}, 0);
  ASSERT_TRUE(r.clean()) << th::describe(r);
  EXPECT_EQ(r.out[0].rows(), 1u);
  EXPECT_EQ(r.out[0].cols(), 3u);
  // DENS needs exactly one column per interval, W and BREAKS must be rows: anything else
  // would leave some of their values unread.
  th::Array dwide = th::real(2, 5, {1, 1, 1, 1, 9, 9, 9, 9, 9, 9}), wcol = th::column({0.9, 0.8}),
            bcol = th::column({0.0, 1.0, 2.0});
  const th::Result wide = m_->call({&a, &w, &b, &dwide});
  EXPECT_TRUE(wide.raised("mixed_default_pmf3:badShape")) << th::describe(wide);
  EXPECT_EQ(wide.message, "mixed_default_pmf3: DENS must be npts-by-2 (a row per node of the 2- "
                          "to 5-point rule, a column per interval of the 3 breaks in BREAKS); it "
                          "is 2-by-5.");
  EXPECT_TRUE(m_->call({&a, &wcol, &b, &d}).raised("mixed_default_pmf3:badShape"));
  EXPECT_TRUE(m_->call({&a, &w, &bcol, &d}).raised("mixed_default_pmf3:badShape"));
  EXPECT_TRUE(m_->call({&a, &w, &b, &d}, 2).raised("mixed_default_pmf3:tooManyOutputs"));
  // With no interval DENS is not read at all.
  th::Array b1 = th::row({0.5}), d0 = th::empty(0, 0);
  EXPECT_EQ(run(*m_, {&a, &w, &b1, &d0}).size(), 3u);
}

TEST_F(MixedPmf, ArgumentErrors) {
  th::Array a = th::column({0.5, 0.7}), w = th::row({0.9, 0.8}), b = th::row({0.0, 1.0, 2.0}),
            d = th::real(2, 2, {1, 1, 1, 1});
  th::Array a1 = th::column({0.5}), w0 = th::empty(0, 2), b0 = th::empty(0, 3),
            d_short = th::real(2, 1, {1, 1}),
            i32 = th::of_class(th::Int32, 2, 2), sp = th::sparse(2, 2, 1);
  dist_test::expect_errors(*m_, {
      {"three arguments", {&a, &w, &b}, "notEnoughInputs"},
      {"A shorter than W", {&a1, &w, &b, &d}, "tooShort"},
      {"W 0-by-2", {&a, &w0, &b, &d}, "tooShort"},
      {"BREAKS 0-by-3", {&a, &w, &b0, &d}, "tooShort"},
      {"DENS one column for two intervals", {&a, &w, &b, &d_short}, "badShape"},
      {"int32 DENS", {&a, &w, &b, &i32}, "notDouble"},
      {"sparse DENS", {&a, &w, &b, &sp}, "sparseInput"},
  });
  EXPECT_EQ(m_->call({&a, &w, &b, &d_short}).message,
            "mixed_default_pmf3: DENS must be npts-by-2 (a row per node of the 2- to 5-point rule, a "
            "column per interval of the 3 breaks in BREAKS); it is 2-by-1.");
}

}  // namespace
