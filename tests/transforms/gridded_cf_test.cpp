// gridded_cf_c through its built artifact: exp(R + iI) of two piecewise-cubic curves on
// one uniform grid, against the curves evaluated by plain search and Horner's scheme
// (tests/utilities/grid_test_support.h) and std::exp, cos and sin, bit for bit; exact
// tables, coefficient shapes, argument errors and hostile arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "testhost/harness.h"
#include "tests/utilities/grid_test_support.h"

namespace {

using grid_ref::ErrorCase;
using grid_ref::plain_curve;
using grid_ref::point;

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// One loaded artifact serves the whole suite: it is created before the first test and deleted
// after the last, so the tests share cf_ and none of them may delete or replace it.
class GriddedCf : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { cf_ = new th::Mex("gridded_cf_c"); }
  static void TearDownTestSuite() { delete cf_; }

  // The two parts are kept in separate vectors so that each can be compared bit for bit on its
  // own.
  struct Z {
    std::vector<double> re, im;
  };
  // Transform values through the artifact; checks the complex 1-by-count row.
  static Z transform(double h, double count, const th::Array& br, const th::Array& cr,
                     const th::Array& bi, const th::Array& ci) {
    th::Array H = th::scalar(h), C = th::scalar(count);
    th::Result r = cf_->call({&H, &C, &br, &cr, &bi, &ci});
    EXPECT_TRUE(r.clean()) << th::describe(r);
    if (!r.ok) return {};
    const th::Array& o = r.out[0];
    EXPECT_EQ(o.cls(), th::Double);
    EXPECT_TRUE(o.is_complex());
    EXPECT_EQ(o.rows(), 1u);
    Z z{o.re(), o.im()};
    // If im() holds no values, zeros stand in, so both vectors have the same length. With count 0
    // both stay empty.
    if (z.im.empty()) z.im.assign(z.re.size(), 0.0);
    return z;
  }

  static th::Mex* cf_;
};

th::Mex* GriddedCf::cf_ = nullptr;

TEST_F(GriddedCf, IsExponentialOfTheTwoCurves) {
  std::mt19937_64 rng(9);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int trial = 0; trial < 100; ++trial) {
    // 0.5 makes every product j * h exact, while 0.05 and 1.0 / 3 are themselves rounded, so grid
    // points carry rounding error too. Cycling by 3 here and by 2 for the shape of Br pairs each
    // step with both shapes.
    const double h = std::vector<double>{0.05, 0.5, 1.0 / 3}[trial % 3];
    const int count = 1 + static_cast<int>(rng() % 200);
    // From 2 to 13 breaks; with 2 there is a single piece and no interior break to search.
    const int n = 2 + static_cast<int>(rng() % 12);
    // Different breaks for the two curves, the same number of them.
    std::vector<double> br, bi, cr, ci;
    for (int m = 0; m < n; ++m) {
      // Before sorting, odd m puts a break exactly on a grid point and even m 1e-11 below one. In
      // the reference, a break on the point starts its piece there only because of the 3e-11
      // tolerance: a bare strict comparison would choose the piece before. Draws may repeat,
      // giving pieces of zero width, of which the last one wins.
      br.push_back(point(static_cast<int>(rng() % count), h) + (m % 2 ? 0 : -1e-11));
      bi.push_back(point(static_cast<int>(rng() % count), h) + u(rng) * 0.1);
    }
    std::sort(br.begin(), br.end());
    std::sort(bi.begin(), bi.end());
    // Four coefficients for each of n - 1 pieces, stored power by power from the cubic down. The
    // factor 10 lets the angles go beyond a full turn.
    for (int m = 0; m < 4 * (n - 1); ++m) {
      cr.push_back(u(rng));
      ci.push_back(u(rng) * 10);
    }
    SCOPED_TRACE("trial " + std::to_string(trial));
    // Both accepted coefficient layouts are used in one call: a matrix for the real curve and a
    // plain vector for the imaginary one.
    const th::Array Br = trial % 2 ? th::column(br) : th::row(br), Bi = th::row(bi);
    const th::Array Cr = th::real(n - 1, 4, cr), Ci = th::column(ci);
    const std::vector<double> R = plain_curve(h, count, br, cr), I = plain_curve(h, count, bi, ci);
    const Z z = transform(h, count, Br, Cr, Bi, Ci);
    std::vector<double> want_re, want_im;
    for (int j = 0; j < count; ++j) {
      // The exponential is rounded once and then multiplied by cos and by sin. Another grouping
      // could differ in the last bit and fail the comparison.
      const double e = std::exp(R[j]);
      want_re.push_back(e * std::cos(I[j]));
      want_im.push_back(e * std::sin(I[j]));
    }
    EXPECT_TRUE(th::same_bits(z.re, want_re));
    EXPECT_TRUE(th::same_bits(z.im, want_im));
  }
}

// With 3 breaks the 8 coefficients read as cubic, quadratic, linear and constant terms, two values
// each, one per piece. So {0, 0, 0, 0, 0, 0, 1, 2} is the constant 1 on the first piece and 2 on
// the second.
struct TransformCase {
  const char* what;
  double h, count;
  std::vector<double> br, cr, bi, ci;
  std::vector<double> want_re, want_im;
};

TEST_F(GriddedCf, Table) {
  // The double nearest pi/2 lies slightly below it, so its cosine is about 6.1e-17 rather than 0,
  // while its sine rounds to 1.
  const double half_pi = 1.5707963267948966;
  const double e2 = std::exp(0.5);
  const std::vector<double> b = {0, 1, 2};
  const std::vector<double> zero(8, 0.0);
  // In the case with separate breaks, the point 1 is above 1 - 3e-11, so the real curve takes its
  // second piece, value 2. The imaginary break less the tolerance is 1 + 1e-11, not below 1, so
  // that curve stays on its first piece, value 0. The infinite case uses the angle 0.5 because at
  // angle 0 the product inf * 0 would be NaN.
  const std::vector<TransformCase> cases = {
      {"both curves zero: 1 + 0i", 0.5, 4, b, zero, b, zero, {1, 1, 1, 1}, {0, 0, 0, 0}},
      {"constant r and 0", 1, 2, b, {0, 0, 0, 0, 0, 0, 0.5, 0.5}, b, zero, {e2, e2}, {0, 0}},
      {"constant pi/2: real part tiny, not 0", 1, 2, b, {0, 0, 0, 0, 0, 0, 0.5, 0.5},
       {-3, 0, 7}, {0, 0, 0, 0, 0, 0, half_pi, half_pi},
       {e2 * std::cos(half_pi), e2 * std::cos(half_pi)}, {e2, e2}},
      {"each curve places the point in its own breaks", 1, 2, {0, 1, 9}, {0, 0, 0, 0, 0, 0, 1, 2},
       {0, 1 + 4e-11, 9}, {0, 0, 0, 0, 0, 0, 0, 3},
       {std::exp(1.0) * std::cos(0.0), std::exp(2.0) * std::cos(0.0)},
       {std::exp(1.0) * std::sin(0.0), std::exp(2.0) * std::sin(0.0)}},
      {"1e-11 below an interior break: the later piece in each curve", 1 - 1e-11, 2,
       {0, 1, 9}, {0, 0, 0, 0, 0, 0, 1, 2}, {0, 1, 9}, {0, 0, 0, 0, 0, 0, 0, 3},
       {std::exp(1.0), std::exp(2.0) * std::cos(3.0)}, {0, std::exp(2.0) * std::sin(3.0)}},
      {"NaN in the real curve makes both parts NaN", 1, 2, b, {0, 0, 0, 0, 0, 0, 0, nan}, b,
       {0, 0, 0, 0, 0, 0, 1, 1}, {std::exp(0.0) * std::cos(1.0), nan},
       {std::exp(0.0) * std::sin(1.0), nan}},
      {"NaN in the imaginary curve makes both parts NaN", 1, 2, b, zero, b,
       {0, 0, 0, 0, 0, 0, nan, 1}, {nan, std::cos(1.0)}, {nan, std::sin(1.0)}},
      {"infinite exponent", 1, 1, b, {0, 0, 0, 0, 0, 0, inf, 0}, b, {0, 0, 0, 0, 0, 0, 0.5, 0},
       {inf * std::cos(0.5)}, {inf * std::sin(0.5)}},
      {"past the last break: the last pieces", 1, 4, b, {0, 0, 0, 0, 0, 0.5, 0, 0.5}, b,
       zero, {std::exp(0.0), std::exp(0.5), std::exp(1.0), std::exp(1.5)}, {0, 0, 0, 0}},
      {"count 0", 1, 0, b, zero, b, zero, {}, {}},
      {"negative count", 1, -1, b, zero, b, zero, {}, {}},
  };
  for (const TransformCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Z z = transform(c.h, c.count, th::column(c.br), th::column(c.cr), th::row(c.bi),
                          th::column(c.ci));
    EXPECT_TRUE(th::same_bits(z.re, c.want_re)) << th::show(z.re) << " want " << th::show(c.want_re);
    EXPECT_TRUE(th::same_bits(z.im, c.want_im)) << th::show(z.im) << " want " << th::show(c.want_im);
  }
}

// Coefficients are read with the stride n - 1, for both curves: an (n - 1)-by-4 matrix
// or its values as one vector. Another matrix, or a vector with values to spare, is
// refused, naming the curve.
TEST_F(GriddedCf, CoefficientsReadWithBreaksStride) {
  const std::vector<double> breaks = {0, 1, 2};
  const std::vector<double> flat = {1, -1, 2, 5, 3, -6, 4, 7};
  const th::Array H = th::scalar(0.25), C = th::scalar(9), B = th::row(breaks);
  const th::Array good = th::real(2, 4, flat);
  // Each of these arrays holds at least the 8 values needed, so a check of length alone would let
  // them through. The 4-by-2 one even has the same values in the same column-major order as the
  // good matrix; only its dimensions tell them apart.
  for (const th::Array& c : grid_ref::bad_coefficient_shapes(flat)) {
    SCOPED_TRACE(std::to_string(c.rows()) + "-by-" + std::to_string(c.cols()));
    const th::Result z = cf_->call({&H, &C, &B, &good, &B, &c});
    EXPECT_TRUE(z.raised("gridded_cf_c:badShape")) << th::describe(z);
    EXPECT_EQ(z.message.rfind("gridded_cf_c: COEFS_IM must be 2-by-4", 0), 0u) << z.message;
  }
}

TEST_F(GriddedCf, ArgumentErrors) {
  const th::Array h = th::scalar(1), count = th::scalar(3), none = th::empty(0, 0);
  const th::Array br = th::row({0, 1, 2}), cf = th::column(std::vector<double>(8, 0.0));
  // One value less than the 4 * (3 - 1) = 8 that three breaks need.
  const th::Array short_cf = th::column(std::vector<double>(7, 0.0));
  const th::Array one = th::scalar(0);
  const th::Array bi_short = th::row({0, 1}), ci = th::real(2, 4, std::vector<double>(8, 0.0));
  // 2^31 is one more than the largest 32-bit signed integer, 2147483647.
  const th::Array huge = th::scalar(2147483648.0);
  // The cases hold pointers to the arrays above, which therefore have to be named locals that
  // outlive the table.
  const std::vector<ErrorCase> cases = {
      {"missing argument", cf_, {&h, &count, &br, &cf, &br},
       "gridded_cf_c:notEnoughInputs"},
      {"one break", cf_, {&h, &count, &one, &cf, &br, &cf}, "gridded_cf_c:tooShort"},
      {"BREAKS_IM shorter", cf_, {&h, &count, &br, &cf, &bi_short, &ci},
       "gridded_cf_c:tooShort"},
      {"COEFS_RE short", cf_, {&h, &count, &br, &short_cf, &br, &ci},
       "gridded_cf_c:tooShort"},
      {"COEFS_IM short", cf_, {&h, &count, &br, &ci, &br, &short_cf},
       "gridded_cf_c:tooShort"},
      {"count 2^31", cf_, {&h, &huge, &br, &cf, &br, &cf}, "gridded_cf_c:badCount"},
      {"empty count", cf_, {&h, &none, &br, &cf, &br, &cf}, "gridded_cf_c:emptyInput"},
  };
  grid_ref::expect_errors(cases);
}

// BREAKS_IM may be longer than n: only its first n values are used.
TEST_F(GriddedCf, UsesFirstNImaginaryBreaks) {
  const th::Array br = th::row({0, 1, 2});
  const th::Array cr = th::column({0, 0, 0, 0, 0, 0, 1, 2});
  const th::Array ci = th::column({0, 0, 0, 0, 0, 0, 0.5, 0.25});
  const Z a = transform(0.5, 5, br, cr, th::row({0, 1, 2}), ci);
  // The extra -100 lies below every grid point, so a search over all five breaks would move every
  // point to another piece. The five points 0 to 2 fall on both real pieces, so the comparison
  // covers each.
  const Z b = transform(0.5, 5, br, cr, th::row({0, 1, 2, -100, 100}), ci);
  EXPECT_TRUE(th::same_bits(a.re, b.re));
  EXPECT_TRUE(th::same_bits(a.im, b.im));
}

// Arbitrary shapes, lengths and values, sorted or not: every call either returns cleanly
// with a 1-by-count output or raises an error of its own; none faults.
TEST_F(GriddedCf, HostileArgumentsNeverFault) {
  std::mt19937_64 rng(78);
  // Hostile keeps a reference to rng, so the engine has to outlive it; the fixed seed makes the
  // sequence of draws repeatable.
  grid_ref::Hostile any(rng);
  for (int trial = 0; trial < 1000; ++trial) {
    const th::Array h = th::scalar(any.step());
    const double c = any.count();
    const th::Array count = th::scalar(c);
    // The argument limits the rows, from 0 up to it, with 0 to 2 columns. Six breaks in a column
    // need 4 * 5 = 20 coefficients, which 24 rows leave room for.
    const th::Array br = any.array(6), cr = any.array(24);
    const th::Array bi = any.array(6), ci = any.array(24);
    const th::Result r = cf_->call({&h, &count, &br, &cr, &bi, &ci});
    grid_ref::expect_clean_or_own_error(*cf_, r, c, false);
    // A failed ASSERT inside the helper returns only from the helper, so the loop has to stop
    // itself here.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
