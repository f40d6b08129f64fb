// Exact values of the complex operations, including the branch and constant choices
// that set them apart from library complex functions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testhost/harness.h"
#include "transforms/complex_ops.h"

using namespace cplx;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

struct C {
  double re, im;
};

template <class F>
C apply(F f, double a, double b) {
  C r{};
  f(&r.re, &r.im, a, b);
  return r;
}

#define EXPECT_BITS(a, b) EXPECT_EQ(th::bits(a), th::bits(b)) << (a) << " vs " << (b)

TEST(ComplexOps, SqrtOfPositiveRealIsExact) {
  const C r = apply(sqrt_c, 4.0, 0.0);
  EXPECT_BITS(r.re, 2.0);
  EXPECT_BITS(r.im, 0.0);
}

// Both zero signs of the imaginary part give the root with positive imaginary part.
TEST(ComplexOps, SqrtOnNegativeAxisTakesUpperRootForBothZeroSigns) {
  for (double zero : {0.0, -0.0}) {
    const C r = apply(sqrt_c, -4.0, zero);
    EXPECT_BITS(r.re, std::cos(std::acos(-1.0) * 0.5) * 2.0);
    EXPECT_GT(r.re, 1e-16);
    EXPECT_LT(r.re, 1.3e-16);
    EXPECT_BITS(r.im, 2.0);
  }
}

// A negative imaginary part reflects the angle with the 16-digit 4*pi, so the result
// carries an offset of about 6.46e-15 rad instead of the exact conjugate root.
TEST(ComplexOps, SqrtReflectionCarriesTheConstantsOffset) {
  const C a = apply(sqrt_c, 1.0, -1e-300);
  EXPECT_BITS(a.re, std::cos(12.56637061435916 * 0.5));
  EXPECT_BITS(a.im, std::sin(12.56637061435916 * 0.5));
  EXPECT_GT(a.im, -6.5e-15);
  EXPECT_LT(a.im, -6.4e-15);

  const C b = apply(sqrt_c, -4.0, -1e-300);
  EXPECT_GT(b.re, -1.3e-14);
  EXPECT_LT(b.re, -1.27e-14);
  EXPECT_NEAR(b.im, -2.0, 1e-15);

  const C c = apply(sqrt_c, 0.0, -4.0);
  EXPECT_NEAR(std::fabs(c.re - std::sqrt(2.0)), 9e-15, 1e-15);
  EXPECT_NEAR(std::fabs(c.im + std::sqrt(2.0)), 9e-15, 1e-15);

  const C d = apply(sqrt_c, 0.0, 4.0);
  EXPECT_LE(std::fabs(d.re - std::sqrt(2.0)), 2.3e-16);
  EXPECT_LE(std::fabs(d.im - std::sqrt(2.0)), 2.3e-16);
}

TEST(ComplexOps, LogBranchFollowsStrictSignOfImaginaryPart) {
  const C a = apply(log_c, -1.0, -0.0);
  EXPECT_BITS(a.re, 0.0);
  EXPECT_BITS(a.im, std::acos(-1.0));
  const C b = apply(log_c, -1.0, -1e-300);
  EXPECT_BITS(b.re, 0.0);
  EXPECT_BITS(b.im, -std::acos(-1.0));
}

TEST(ComplexOps, ZeroModulusGivesInfinityAndNaN) {
  const C l = apply(log_c, 0.0, 0.0);
  EXPECT_EQ(l.re, -inf);
  EXPECT_TRUE(std::isnan(l.im));
  const C s = apply(sqrt_c, 0.0, 0.0);
  EXPECT_TRUE(std::isnan(s.re));
  EXPECT_TRUE(std::isnan(s.im));
  const C v = apply(inverse, 0.0, 0.0);
  EXPECT_TRUE(std::isnan(v.re));
  EXPECT_TRUE(std::isnan(v.im));
}

TEST(ComplexOps, InfinityInAProductMakesNaNThroughZeroParts) {
  C r{};
  mult(&r.re, &r.im, 2.0, 0.0, inf, 0.0);
  EXPECT_EQ(r.re, inf);
  EXPECT_TRUE(std::isnan(r.im));
}

TEST(ComplexOps, DivisionAndNorm) {
  C q{};
  a_div_b(&q.re, &q.im, 1.0, 0.0, 3.0, 4.0);
  EXPECT_BITS(q.re, 0.12);
  EXPECT_BITS(q.im, -0.16);
  const C n = apply(norm, 3.0, 4.0);
  EXPECT_BITS(n.re, 5.0);
  EXPECT_BITS(n.im, 0.0);
}

// Results written over the operands' own storage equal results in separate storage.
TEST(ComplexOps, OutputsMayAliasOperands) {
  const double a = 0.7, b = -1.3, c = 2.1, d = 0.4;
  C sep{};
  a_div_b(&sep.re, &sep.im, a, b, c, d);
  C in{a, b};
  a_div_b(&in.re, &in.im, in.re, in.im, c, d);
  EXPECT_BITS(in.re, sep.re);
  EXPECT_BITS(in.im, sep.im);

  C m{a, b};
  mult(&m.re, &m.im, m.re, m.im, m.re, m.im);
  C m2{};
  mult(&m2.re, &m2.im, a, b, a, b);
  EXPECT_BITS(m.re, m2.re);
  EXPECT_BITS(m.im, m2.im);

  C s{a, b};
  sqrt_c(&s.re, &s.im, s.re, s.im);
  const C s2 = apply(sqrt_c, a, b);
  EXPECT_BITS(s.re, s2.re);
  EXPECT_BITS(s.im, s2.im);
}

}  // namespace
