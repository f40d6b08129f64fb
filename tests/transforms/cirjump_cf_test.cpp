// cirjump_cf_c and cirjump_logcf_c through their built artifacts: against the model's
// Riccati equations integrated numerically, the defined relations between the two, the
// near-origin band, shapes, output slots and argument errors.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "testhost/harness.h"
#include "transforms/cirjump_accurate.h"
#include "transforms/cirjump_cf.h"
#include "transforms/cirjump_cf_vector.h"
#include "transforms/cirjump_guard.h"
#include "tests/transforms/riccati.h"
#include "transforms/complex_ops.h"

namespace {

using riccati_ref::Params;
using riccati_ref::riccati;

struct Out {
  th::Result r;
  std::vector<double> re, im;
};

class Transform : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cf_ = new th::Mex("cirjump_cf_c");
    logcf_ = new th::Mex("cirjump_logcf_c");
  }
  static void TearDownTestSuite() {
    delete cf_;
    delete logcf_;
  }

  static Out run(const th::Mex& m, const std::vector<double>& ure, const std::vector<double>& uim,
                 const Params& p) {
    th::Array a = th::column(ure), b = th::column(uim), x0 = th::scalar(p.x0),
              ka = th::scalar(p.kappa), te = th::scalar(p.theta), si = th::scalar(p.sigma),
              l = th::scalar(p.l), mu = th::scalar(p.mu), T = th::scalar(p.T);
    Out o;
    o.r = m.call({&a, &b, &x0, &ka, &te, &si, &l, &mu, &T}, 2);
    EXPECT_TRUE(o.r.clean()) << th::describe(o.r);
    if (o.r.ok) {
      o.re = o.r.out[0].re();
      o.im = o.r.out[1].re();
    }
    return o;
  }

  static th::Mex* cf_;
  static th::Mex* logcf_;
};

th::Mex* Transform::cf_ = nullptr;
th::Mex* Transform::logcf_ = nullptr;

const Params base{0.02, 0.5, 0.03, 0.1, 0.2, 0.05, 3.0};

TEST_F(Transform, MatchesRiccatiSolution) {
  const std::vector<std::complex<double>> us = {
      {-1, 0}, {-5, 0}, {-0.3, 0}, {0.5, 0}, {0, 2}, {0, -7}, {0, 20}, {-1, 3}, {2, -4}};
  for (const Params& p :
       {base, Params{0.02, 0.5, 0.03, 0.1, 0.0, 0.05, 3.0}, Params{0.1, 1.2, 0.05, 0.3, 1.0, 0.1, 1.5},
        Params{0.0, 0.2, 0.04, 0.15, 0.5, 0.2, 7.0}}) {
    std::vector<double> re, im;
    for (auto u : us) {
      re.push_back(u.real());
      im.push_back(u.imag());
    }
    const Out o = run(*cf_, re, im, p);
    ASSERT_TRUE(o.r.ok);
    for (std::size_t i = 0; i < us.size(); ++i) {
      const std::complex<double> want = riccati(us[i], p);
      const std::complex<double> got(o.re[i], o.im[i]);
      EXPECT_LE(std::abs(got - want), 1e-8 * std::abs(want))
          << "u = " << us[i] << ", l = " << p.l << ": got " << got << ", want " << want;
    }
  }
}

// A real negative argument gives a survival-type value in (0, 1) with a vanishing
// imaginary part.
TEST_F(Transform, RealNegativeArgumentGivesSurvivalValue) {
  const Out o = run(*cf_, {-1.0}, {0.0}, base);
  ASSERT_TRUE(o.r.ok);
  EXPECT_GT(o.re[0], 0.0);
  EXPECT_LT(o.re[0], 1.0);
  EXPECT_LT(std::fabs(o.im[0]), 1e-15);
}

// Without jumps (l = 0) or with jumps of size zero (mu = 0) the jump terms vanish alike.
TEST_F(Transform, NoArrivalsEqualsZeroSizedJumps) {
  std::vector<double> re, im;
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> d(-30, 30);
  for (int i = 0; i < 500; ++i) {
    re.push_back(d(rng) / 10);
    im.push_back(d(rng));
  }
  Params no_l = base, no_mu = base;
  no_l.l = 0;
  no_mu.mu = 0;
  for (const th::Mex* m : {cf_, logcf_}) {
    const Out a = run(*m, re, im, no_l), b = run(*m, re, im, no_mu);
    for (std::size_t i = 0; i < re.size(); ++i) {
      EXPECT_NEAR(a.re[i], b.re[i], 1e-14 * (1 + std::fabs(a.re[i]))) << m->name() << " " << i;
      EXPECT_NEAR(a.im[i], b.im[i], 1e-14 * (1 + std::fabs(a.im[i]))) << m->name() << " " << i;
    }
  }
}

// exp_c of the log transform is the transform itself, bit for bit, over a sweep that
// includes the near-origin band and arguments just outside it.
TEST_F(Transform, ExponentialOfLogTransformIsTransformBitForBit) {
  std::vector<double> re, im;
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> d(-1, 1);
  for (int i = 0; i < 4000; ++i) {
    const double scale = std::pow(10.0, 3 * d(rng) - 1);
    re.push_back(d(rng) * scale);
    im.push_back(d(rng) * scale * 20);
  }
  for (double v : {0.0, -0.0, 1e-10, -1e-10, 5e-11, std::nan("")}) {
    re.push_back(v);
    im.push_back(0.0);
    re.push_back(0.0);
    im.push_back(v);
  }
  const Out phi = run(*cf_, re, im, base), psi = run(*logcf_, re, im, base);
  ASSERT_TRUE(phi.r.ok && psi.r.ok);
  int mismatches = 0;
  for (std::size_t i = 0; i < re.size(); ++i) {
    double e_re, e_im;
    cplx::exp_c(&e_re, &e_im, psi.re[i], psi.im[i]);
    if (th::bits(e_re) != th::bits(phi.re[i]) || th::bits(e_im) != th::bits(phi.im[i])) {
      if (!(std::isnan(e_re) && std::isnan(phi.re[i]) && std::isnan(e_im) && std::isnan(phi.im[i])))
        ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(Transform, NearOriginBandIsExactAndStrict) {
  const std::vector<double> re = {0.0, -0.0, 9.9e-11, -9.9e-11, 1e-10, 0.0, 5e-11};
  const std::vector<double> im = {0.0, 0.0, -9.9e-11, 9.9e-11, 0.0, 1e-10, 5e-11};
  const Out phi = run(*cf_, re, im, base), psi = run(*logcf_, re, im, base);
  for (int i : {0, 1, 2, 3, 6}) {
    EXPECT_EQ(th::bits(phi.re[i]), th::bits(1.0)) << i;
    EXPECT_EQ(th::bits(phi.im[i]), th::bits(0.0)) << i;
    EXPECT_EQ(th::bits(psi.re[i]), th::bits(0.0)) << i;
    EXPECT_EQ(th::bits(psi.im[i]), th::bits(0.0)) << i;
  }
  // 1e-10 itself is not in the band: the formulas run and land near, not on, 1 + 0i.
  for (int i : {4, 5}) {
    EXPECT_NEAR(phi.re[i], 1.0, 1e-6) << i;
    EXPECT_FALSE(phi.re[i] == 1.0 && phi.im[i] == 0.0) << i;
  }
}

// Exact bits of both transforms from an independent step-by-step transcription (glibc's
// libm). Tolerance tests cannot see a change of operation order; these do. Each row names
// the rewrites it catches, every one of which agrees with the Riccati solution to rounding:
//   K  4*pi as the nearest double (12.566370614359172) or a plain -phi in the root's
//      reflection;  R  -g in place of the computed r;  N  the squared modulus taken as
//      a*a + b*b in inverse;  Q  a direct complex division instead of the reciprocal;
//   A  the first coefficient as -2*kappa*theta/sigma^2;  L  the last coefficient with -g;
//   T  kappa*(theta*T) for (kappa*theta)*T;  B  beta as 1/D - e/D;  D  d2 as d1/c1 + mu/c1;
//   G  a logarithm of a quotient as a difference of logarithms;  C  the angle from atan2.
TEST_F(Transform, GoldenBitsFollowTheOrderOfOperations) {
  const Params p{0.038, 1.74, 0.005, 0.255, 0.48, 0.086, 8.4};
  struct Case {
    double re, im;
    std::uint64_t phi_re, phi_im, psi_re, psi_im;
  };
  const std::vector<Case> cases = {
      // G
      {-1, 0, 0x3fe945dfac365a75, 0x0000000000000000, 0xbfce354be1df2e64, 0x0000000000000000},
      // K R Q A L G C
      {0, 0.5, 0x3fefab2080c18ce1, 0x3fbf60c95e734eb3, 0xbf66f60d937cb044, 0x3fbf8bc16c373c34},
      // K R N Q A L G
      {-3, 20, 0xbfb89f5ef5ff8d5f, 0x3fb175c0d8fddde8, 0xc0011a4bd83ac0e1, 0x400432c0da3b1f1d},
      // R N Q T G
      {40, 0, 0xbfa3754a766869fb, 0xbf364d56009eb796, 0xc00a28ff01569aef, 0xc0090fa4cccf9f81},
      // On the imaginary axis within 1e-3 of the origin the guard takes the element: the
      // cancellation-free form's bits (the steps gave Im Psi 2.63e-11 for the model's
      // 2.466e-11, Re Psi -2e-26 for -1.12e-22).
      {0, 1e-10, 0x3ff0000000000000, 0x3dbb1d8f11ff5a7b, 0xbb60f4fa9424e5bc, 0x3dbb1d8f11ff5a7b},
      // N Q T D G C
      {3, -5, 0x3fb15959e491802d, 0xbff857ccbb3ac6d0, 0x3fdaebda7ad74174, 0xbff86ba73a5f836a},
      // R N Q L B G
      {0, -7, 0x3f94b9c345008c95, 0xbfe3f709dbe55da8, 0xbfde289febbf96db, 0xbff89d26d58a1fa8},
  };
  std::vector<double> re, im;
  for (const Case& c : cases) {
    re.push_back(c.re);
    im.push_back(c.im);
  }
  const Out phi = run(*cf_, re, im, p), psi = run(*logcf_, re, im, p);
  ASSERT_TRUE(phi.r.ok && psi.r.ok);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(th::bits(phi.re[i]), c.phi_re) << "u = " << c.re << " + " << c.im << "i";
    EXPECT_EQ(th::bits(phi.im[i]), c.phi_im) << "u = " << c.re << " + " << c.im << "i";
    EXPECT_EQ(th::bits(psi.re[i]), c.psi_re) << "u = " << c.re << " + " << c.im << "i";
    EXPECT_EQ(th::bits(psi.im[i]), c.psi_im) << "u = " << c.re << " + " << c.im << "i";
  }
}

TEST_F(Transform, DefinedNaNCases) {
  // kappa^2 - 2 sigma^2 u = 0 makes the square root of zero modulus NaN.
  const double u0 = base.kappa * base.kappa / (2 * base.sigma * base.sigma);
  const Out b = run(*cf_, {u0}, {0.0}, base);
  EXPECT_TRUE(std::isnan(b.re[0]) && std::isnan(b.im[0]));
  const Out c = run(*cf_, {std::nan("")}, {0.0}, base);
  EXPECT_TRUE(std::isnan(c.re[0]) && std::isnan(c.im[0]));
}

// Without volatility the steps divide by zero; the value is then the sigma = 0 model's,
// the same for every sigma whose square is zero, finite, of modulus at most 1 on the
// imaginary axis, and the numerical solution of the Riccati equations without the
// diffusion term. A non-finite input keeps its NaN.
TEST_F(Transform, ZeroVolatilityIsTheDeterministicModel) {
  const std::vector<double> re = {-1.0, 0.0, 0.0, 0.0, -0.3, -5.0, 0.0},
                            im = {0.0, 1e-8, -0.7, 40.0, -2.0, 3.0, 0.0};
  for (Params p : {Params{0.02, 0.5, 0.03, 0, 0.2, 0.05, 3.0},
                   Params{0.001, 0.05, 0.05, 0, 2.0, 0.3, 0.25},
                   Params{0.05, 0.0, 0.02, 0, 0.5, 0.1, 10.0},    // no mean reversion
                   Params{0.05, -0.1, 0.02, 0, 0.5, 0.1, 3.0}}) {  // kappa = mu u at u = -1
    const Out z = run(*cf_, re, im, p), lz = run(*logcf_, re, im, p);
    ASSERT_TRUE(z.r.ok && lz.r.ok);
    for (double s : {-0.0, 5e-324, -1e-310, 1e-170}) {
      p.sigma = s;
      const Out o = run(*cf_, re, im, p);
      ASSERT_TRUE(o.r.ok);
      for (std::size_t i = 0; i < re.size(); ++i) {
        EXPECT_EQ(th::bits(o.re[i]), th::bits(z.re[i])) << "sigma = " << s;
        EXPECT_EQ(th::bits(o.im[i]), th::bits(z.im[i])) << "sigma = " << s;
      }
    }
    p.sigma = 0;
    for (std::size_t i = 0; i < re.size(); ++i) {
      const std::complex<double> got(z.re[i], z.im[i]), u(re[i], im[i]);
      const std::complex<double> want = re[i] == 0 && im[i] == 0 ? 1.0 : riccati(u, p);
      EXPECT_LE(std::abs(got - want), 1e-12 * std::abs(want)) << "u = " << u << ", kappa = "
                                                               << p.kappa;
      if (re[i] == 0) {
        EXPECT_LE(lz.re[i], 0.0) << "u = " << u;
        EXPECT_LE(std::abs(got), 1.0 + 4e-16) << "u = " << u;
      }
      double er, ei;
      cplx::exp_c(&er, &ei, lz.re[i], lz.im[i]);
      EXPECT_EQ(th::bits(er), th::bits(z.re[i]));
      EXPECT_EQ(th::bits(ei), th::bits(z.im[i]));
    }
  }
  // sigma^2 subnormal but not zero: the diffusion term is far below rounding, and the
  // value is the sigma = 0 model's, also where the steps give a finite value far from it
  // (a positive imaginary part, through the offset of the square root's reflection): the
  // guard takes those elements.
  Params tiny = base;
  tiny.sigma = 1e-160;
  Params zero = base;
  zero.sigma = 0;
  const Out t = run(*cf_, {-1.0, 0.0, 0.0}, {0.0, -0.7, 40.0}, tiny);
  const Out z = run(*cf_, {-1.0, 0.0, 0.0}, {0.0, -0.7, 40.0}, zero);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(th::bits(t.re[i]), th::bits(z.re[i]));
    EXPECT_EQ(th::bits(t.im[i]), th::bits(z.im[i]));
  }
  EXPECT_TRUE(std::isfinite(t.re[2]) && std::isfinite(t.im[2]));
  EXPECT_NEAR(t.re[2], z.re[2], 1e-15);
  EXPECT_NEAR(t.im[2], z.im[2], 1e-15);
  EXPECT_LE(std::hypot(t.re[2], t.im[2]), 1.0);
  const Out n = run(*cf_, {std::nan(""), -1.0}, {0.0, std::numeric_limits<double>::infinity()},
                    zero);
  EXPECT_TRUE(std::isnan(n.re[0]) && std::isnan(n.im[0]) && std::isnan(n.re[1]));
}

// A realistic volatility with an argument so small that 2 sigma^2 u vanishes against
// kappa^2 in the square root (g comes out exactly kappa, the steps divide by zero): the
// value is finite, at most 1 in modulus on the imaginary axis, and the model's.
TEST_F(Transform, VolatilityLostAgainstMeanReversion) {
  const std::vector<double> re = {0.0, 0.0, -1e-9}, im = {-1e-8, -3e-9, 0.0};
  const Out o = run(*cf_, re, im, base);
  ASSERT_TRUE(o.r.ok);
  for (std::size_t i = 0; i < re.size(); ++i) {
    const std::complex<double> got(o.re[i], o.im[i]), u(re[i], im[i]);
    ASSERT_TRUE(std::isfinite(got.real()) && std::isfinite(got.imag())) << "u = " << u;
    EXPECT_LE(std::abs(got), 1.0) << "u = " << u;
    // 1 - Phi is of the size of u: compare there, where the digits are, to rounding of 1.
    const std::complex<double> want = riccati(u, base);
    EXPECT_LE(std::abs(got - want), 3e-16 + 1e-6 * std::abs(1.0 - want)) << "u = " << u;
  }
}

TEST_F(Transform, HorizonZeroAndStartZero) {
  Params t0 = base;
  t0.T = 0;
  const Out a = run(*cf_, {-1.0, 0.0}, {0.0, 5.0}, t0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(a.re[i], 1.0, 1e-14);
    EXPECT_NEAR(a.im[i], 0.0, 1e-14);
  }
  const Out b = run(*logcf_, {-1.0}, {0.0}, t0);
  EXPECT_NEAR(b.re[0], 0.0, 1e-14);
}

// The log transform follows its pieces: far out on the imaginary axis its imaginary
// part leaves (-pi, pi], and conjugate arguments give conjugate results.
TEST_F(Transform, LogTransformIsNotFoldedAndConjugates) {
  const Params p{0.05, 0.3, 0.05, 0.1, 0.5, 0.1, 10.0};
  const Out o = run(*logcf_, {0.0, 0.0}, {200.0, -200.0}, p);
  EXPECT_GT(std::fabs(o.im[0]), 4 * std::acos(-1.0));
  EXPECT_NEAR(o.re[0], o.re[1], 1e-12 * std::fabs(o.re[0]));
  EXPECT_NEAR(o.im[0], -o.im[1], 1e-12 * std::fabs(o.im[0]));
}

TEST_F(Transform, ShapesAndOutputSlots) {
  th::Array x0 = th::scalar(base.x0), ka = th::scalar(base.kappa), te = th::scalar(base.theta),
            si = th::scalar(base.sigma), l = th::scalar(base.l), mu = th::scalar(base.mu),
            T = th::scalar(base.T);
  // M = 0: two empty 0-by-1 outputs; so for an M-by-0 first argument.
  for (auto [m, n] : {std::pair<std::size_t, std::size_t>{0, 0}, {0, 1}, {3, 0}}) {
    th::Array e = th::empty(m, n), e2 = th::empty(0, 0);
    const th::Result r = cf_->call({&e, &e2, &x0, &ka, &te, &si, &l, &mu, &T}, 2);
    ASSERT_TRUE(r.clean()) << th::describe(r);
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(r.out[k].rows(), 0u);
      EXPECT_EQ(r.out[k].cols(), 1u);
      EXPECT_EQ(r.out[k].cls(), th::Double);
      EXPECT_FALSE(r.out[k].is_complex());
    }
  }
  // A row vector has one row, so all but its first element would go unread: refused.
  th::Array ur = th::row({-1.0, -2.0, -3.0}), ui = th::row({0.0, 0.0, 0.0});
  const th::Result r = cf_->call({&ur, &ui, &x0, &ka, &te, &si, &l, &mu, &T}, 2);
  EXPECT_TRUE(r.raised("cirjump_cf_c:badShape")) << th::describe(r);
  EXPECT_EQ(r.message, "cirjump_cf_c: U_RE must be an M-by-1 column (one real part of u per "
                       "result); it is 1-by-3.");
  // A parameter is its first element, whatever else it holds.
  th::Array u1 = th::column({-1.0}), u1i = th::column({0.5});
  th::Array long_T = th::real(2, 2, {base.T, 99.0, -1.0, 7.0});
  const th::Result f = cf_->call({&u1, &u1i, &x0, &ka, &te, &si, &l, &mu, &long_T}, 2);
  ASSERT_TRUE(f.clean()) << th::describe(f);
  const Out first = run(*cf_, {-1.0}, {0.5}, base);
  EXPECT_EQ(th::bits(f.out[0].re()[0]), th::bits(first.re[0]));
  EXPECT_EQ(th::bits(f.out[1].re()[0]), th::bits(first.im[0]));
  // More outputs than the two it has.
  const th::Result three = cf_->call({&u1, &u1i, &x0, &ka, &te, &si, &l, &mu, &T}, 3);
  EXPECT_TRUE(three.raised("cirjump_cf_c:tooManyOutputs")) << th::describe(three);

  // The host offers max(nlhs, 1) slots; the second output is computed but only placed
  // where its slot exists (the slot array ends at a guard page).
  th::Array uc = th::column({-1.0, 0.5}), uic = th::column({0.0, 2.0});
  for (int nlhs : {0, 1}) {
    const th::Result s = cf_->call({&uc, &uic, &x0, &ka, &te, &si, &l, &mu, &T}, nlhs);
    ASSERT_TRUE(s.clean()) << th::describe(s);
    ASSERT_EQ(s.out.size(), 1u);
    EXPECT_EQ(s.out[0].rows(), 2u);
  }
  // A complex argument is accepted and only its real part read.
  th::Array cu = th::complex(2, 1, {-1.0, 0.5}, {9.0, 9.0});
  const th::Result c = cf_->call({&cu, &uic, &x0, &ka, &te, &si, &l, &mu, &T}, 2);
  ASSERT_TRUE(c.clean()) << th::describe(c);
  const Out plain = run(*cf_, {-1.0, 0.5}, {0.0, 2.0}, base);
  EXPECT_TRUE(th::same_bits(c.out[0].re(), plain.re));
  EXPECT_TRUE(th::same_bits(c.out[1].re(), plain.im));
}

TEST_F(Transform, BadArgumentsRaiseErrors) {
  th::Array u = th::column({-1.0, 0.5, 2.0}), ui = th::column({0.0, 1.0, 2.0}),
            p = th::scalar(0.1);
  th::Array short_im = th::column({0.0, 1.0}), empty = th::empty(0, 0),
            i32 = th::of_class(th::Int32, 1, 1), chr = th::of_class(th::Char, 1, 3),
            sp = th::sparse(3, 1, 1), single = th::of_class(th::Single, 3, 1),
            u_row = th::row({-1.0, 0.5, 2.0}), u_mat = th::real(3, 2, {-1, 0.5, 2, 3, 4, 5});
  struct Case {
    const char* what;
    std::vector<const th::Array*> args;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"no arguments", {}, "notEnoughInputs"},
      {"eight arguments", {&u, &ui, &p, &p, &p, &p, &p, &p}, "notEnoughInputs"},
      {"short U_IM", {&u, &short_im, &p, &p, &p, &p, &p, &p, &p}, "tooShort"},
      {"row U_RE", {&u_row, &ui, &p, &p, &p, &p, &p, &p, &p}, "badShape"},
      {"matrix U_RE", {&u_mat, &ui, &p, &p, &p, &p, &p, &p, &p}, "badShape"},
      {"empty U_IM", {&u, &empty, &p, &p, &p, &p, &p, &p, &p}, "tooShort"},
      {"empty SIGMA", {&u, &ui, &p, &p, &p, &empty, &p, &p, &p}, "emptyInput"},
      {"empty T", {&u, &ui, &p, &p, &p, &p, &p, &p, &empty}, "emptyInput"},
      {"int32 KAPPA", {&u, &ui, &p, &i32, &p, &p, &p, &p, &p}, "notDouble"},
      {"char MU", {&u, &ui, &p, &p, &p, &p, &p, &chr, &p}, "notDouble"},
      {"single U_RE", {&single, &ui, &p, &p, &p, &p, &p, &p, &p}, "notDouble"},
      {"sparse U_RE", {&sp, &ui, &p, &p, &p, &p, &p, &p, &p}, "sparseInput"},
  };
  for (const th::Mex* m : {cf_, logcf_}) {
    for (const Case& c : cases) {
      std::vector<const mxArray*> args;
      for (const th::Array* a : c.args) args.push_back(a->get());
      const th::Result r = m->call(args, 2);
      EXPECT_TRUE(r.raised(m->name() + ":" + c.reason)) << c.what << ": " << th::describe(r);
      EXPECT_TRUE(r.args_intact) << c.what;
      EXPECT_EQ(r.message.rfind(m->name() + ": ", 0), 0u) << r.message;
    }
  }
  const th::Result r = cf_->call({&u, &short_im, &p, &p, &p, &p, &p, &p, &p}, 2);
  EXPECT_EQ(r.message,
            "cirjump_cf_c: U_IM must have at least 3 elements, one per row of U_RE; it is 2-by-1.");
}

// The vector loop tests its elements for the guard in blocks, several to an instruction;
// the kernels called one element at a time test each on its own. Both must take the same
// path at every element, so every bit agrees: over parameters drawn to put many elements
// on either side of the guard's quick test (small volatility, the jump term's singular
// set, no jumps, sigma = 0, wide and special arguments), with separate, interleaved and
// shared (stride 0) argument parts and block tails of every length.
TEST(TransformVector, SameBitsAsTheElementStep) {
  std::mt19937_64 g(2026);
  std::uniform_real_distribution<double> U(0.0, 1.0);
  const double specials[] = {0.0, -0.0, 1e-300, -1e-300, 5e-324, 1e300, -1e300, HUGE_VAL,
                             -HUGE_VAL, NAN, 1e-3, -1e-3, 1e-10, -1e-10, 2e-10};
  auto wide = [&](double scale) {
    switch (g() % 8) {
      case 0: return specials[g() % (sizeof specials / sizeof *specials)];
      case 1: case 2: return (g() & 1 ? 1 : -1) * std::pow(10.0, -20 + 30 * U(g)) * scale;
      default: return (2 * U(g) - 1) * scale;
    }
  };
  auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  long elements = 0, untrusted = 0, differ = 0;
  for (int set = 0; set < 400; ++set) {
    const double kappa = set % 41 == 0 ? -0.5 : 3 * U(g), mu = set % 7 == 0 ? 0.0 : 0.5 * U(g);
    double sigma = std::pow(10.0, -8 + 8.5 * U(g));
    if (set % 5 == 0)  // near sigma^2 = 2 mu (kappa + mu), the singular set at u = -1
      sigma = std::sqrt(2 * mu * (kappa + mu)) * (1 + (2 * U(g) - 1) * std::pow(10.0, -16 + 14 * U(g)));
    if (set % 37 == 0) sigma = 0.0;
    const double x0 = 0.1 * U(g), theta = 0.2 * U(g), l = set % 11 == 0 ? 0.0 : 2 * U(g),
                 T = 30 * U(g);
    const std::size_t n = 200 + g() % 130;
    const double scale = std::pow(10.0, -6 + 9 * U(g));
    std::vector<double> ure(n), uim(n), both(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
      ure[i] = g() % 7 ? -std::fabs(wide(scale)) : wide(scale);
      uim[i] = wide(scale);
      if (set % 5 == 0 && i % 2) ure[i] = -1.0, uim[i] = g() % 3 ? 0.0 : wide(1e-6);
      both[2 * i] = ure[i];
      both[2 * i + 1] = uim[i];
    }
    // Inside the near-origin band: the band's answer, or the cancellation-free form where
    // |u| times the bound on E[int X] passes the guard's tolerance.
    const bool model = kappa > 0 && sigma == sigma;
    const double mean_bound = model ? x0 * T + (kappa * theta + l * mu) * T * T * 0.5 : 0.0;
    for (auto [vec, kernel, full, origin] :
         {std::tuple{&cirjump_cf_vector, &cirjump_cf, &cirjump_cf_full, 1.0},
          std::tuple{&cirjump_logcf_vector, &cirjump_logcf, &cirjump_logcf_full, 0.0}}) {
      // Separate parts, interleaved parts, and one imaginary part for every element.
      for (int layout = 0; layout < 3; ++layout) {
        std::vector<double> re(n), im(n);
        const StridedIn a = layout == 1 ? StridedIn{both.data(), 2} : StridedIn{ure.data(), 1};
        const StridedIn b = layout == 0   ? StridedIn{uim.data(), 1}
                            : layout == 1 ? StridedIn{both.data() + 1, 2}
                                          : StridedIn{uim.data(), 0};
        vec({re.data(), 1}, {im.data(), 1}, a, b, &x0, &kappa, &theta, &sigma, &l, &mu, &T,
            std::uint32_t(n), Accuracy::defined, 1);
        for (std::size_t i = 0; i < n; ++i) {
          const double ur = a.at[i * a.stride], ui = b.at[i * b.stride];
          double er = origin, ei = 0.0;
          if (!cirjump_near_origin(ur, ui))
            kernel(&er, &ei, &ur, &ui, &x0, &kappa, &theta, &sigma, &l, &mu, &T);
          else if ((std::fabs(ur) + std::fabs(ui)) * mean_bound > 1e-10)
            full(&er, &ei, &ur, &ui, &x0, &kappa, &theta, &sigma, &l, &mu, &T);
          ++elements;
          untrusted += cirjump_defined_untrusted(ur, ui, x0, kappa, theta, sigma, l, mu, T);
          if (!same(re[i], er) || !same(im[i], ei)) {
            if (++differ <= 5)
              ADD_FAILURE() << "u = " << ur << " + " << ui << "i, kappa " << kappa << ", sigma "
                            << sigma << ", l " << l << ", mu " << mu << ", T " << T << ": "
                            << re[i] << " + " << im[i] << "i against " << er << " + " << ei
                            << "i";
          }
        }
      }
    }
  }
  EXPECT_EQ(differ, 0);
  // Both sides of the guard are well represented, or the comparison shows little.
  EXPECT_GT(untrusted, elements / 5) << untrusted << " of " << elements;
  EXPECT_LT(untrusted, elements * 4 / 5) << untrusted << " of " << elements;
}

// The quick test's lanes against the scalar test itself, flag by flag: an error in a lane
// shows here even where the full estimate behind the quick test would hide it in the
// values. Over some 4 million elements of parameters and arguments drawn as above; each
// width this build and processor have.
TEST(TransformVector, QuickTestLanesDecideAsTheScalarTest) {
  std::mt19937_64 g(42);
  std::uniform_real_distribution<double> U(0.0, 1.0);
  const double specials[] = {0.0, -0.0, 1e-300, -1e-300, 5e-324, 1e300, -1e300,
                             HUGE_VAL, -HUGE_VAL, NAN, 1e-3, -1e-3, 1e-10};
  auto wide = [&](double scale) {
    switch (g() % 8) {
      case 0: return specials[g() % (sizeof specials / sizeof *specials)];
      case 1: case 2: return (g() & 1 ? 1 : -1) * std::pow(10.0, -20 + 30 * U(g)) * scale;
      default: return (2 * U(g) - 1) * scale;
    }
  };
  constexpr std::size_t n = 64;
  double ure[n], uim[n];
  bool scalar[n], lanes[n];
  long elements = 0, passed = 0, differ[5] = {};
  bool tested[5] = {};
  for (int set = 0; set < 65000; ++set) {
    double x0 = 0.1 * U(g), kappa = 3 * U(g), theta = 0.2 * U(g),
           sigma = std::pow(10.0, -8 + 8.5 * U(g)), l = U(g) < 0.2 ? 0.0 : 2 * U(g),
           mu = U(g) < 0.2 ? 0.0 : 0.5 * U(g), T = 30 * U(g);
    if (set % 5 == 0)
      sigma = std::sqrt(2 * mu * (kappa + mu)) * (1 + (2 * U(g) - 1) * std::pow(10.0, -16 + 14 * U(g)));
    if (set % 97 == 0) sigma = 0.0;
    if (set % 101 == 0) kappa = -kappa;
    const double scale = std::pow(10.0, -6 + 9 * U(g));
    for (std::size_t i = 0; i < n; ++i) {
      ure[i] = -std::fabs(wide(scale));
      uim[i] = wide(scale);
      if (g() % 7 == 0) ure[i] = -ure[i];
      if (set % 5 == 0 && i % 2) ure[i] = -1.0, uim[i] = g() % 3 ? 0.0 : wide(1e-6);
    }
    const guard::QuickCall c = guard::quick_call(x0, kappa, theta, sigma, l, mu, T);
    for (std::size_t i = 0; i < n; ++i) {
      scalar[i] = guard::quick_test(ure[i], uim[i], x0, kappa, theta, sigma, l, mu, T);
      passed += scalar[i];
    }
    elements += n;
    for (int width : {0, 2, 4}) {
      if (!guard::quick_block(c, ure, uim, n, lanes, width)) continue;
      tested[width] = true;
      for (std::size_t i = 0; i < n; ++i) differ[width] += lanes[i] != scalar[i];
    }
  }
  for (int width : {0, 2, 4}) {
    if (tested[width]) {
      EXPECT_EQ(differ[width], 0) << width << " lanes";
    }
  }
  EXPECT_TRUE(tested[0]);
  // Both outcomes are well represented.
  EXPECT_GT(passed, elements / 20) << passed << " of " << elements;
  EXPECT_LT(passed, elements * 19 / 20) << passed << " of " << elements;
}

}  // namespace
