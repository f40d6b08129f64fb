// grid_bin_index_c2 and grid_poly3_c2 through their built artifacts: exact tables at the
// 3e-11 boundaries, plain-search and direct-evaluation references on random curves
// compared bit for bit, output class and shape, and the argument errors. gridded_cf_c,
// the transform built on the same curves, is tested in tests/transforms.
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
#include "utilities/grid_bin_index.h"

namespace {

using grid_ref::ErrorCase;
using grid_ref::plain_curve;
using grid_ref::plain_piece;
using grid_ref::point;
using grid_ref::tol;

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Number of breaks b with b - 3e-11 < x, counted over every break: the bin index of a
// point for sorted breaks and a non-negative step.
std::vector<std::int32_t> plain_bins(double h, int count, const std::vector<double>& breaks) {
  std::vector<std::int32_t> idx;
  for (int j = 0; j < count; ++j) {
    std::int32_t c = 0;
    for (double b : breaks) c += (b - tol) < point(j, h) ? 1 : 0;
    idx.push_back(c);
  }
  return idx;
}

// The same polynomial in power form, in long double, and the sum of its terms' magnitudes
// (the scale of Horner's rounding error).
struct Power {
  long double value, scale;
};
Power power_form(double x, const std::vector<double>& breaks, const std::vector<double>& coefs) {
  const std::size_t pieces = breaks.size() - 1;
  const int k = plain_piece(x, breaks);
  const long double d = (long double)x - breaks[k];
  const long double t[4] = {coefs[k] * d * d * d, coefs[k + pieces] * d * d,
                            coefs[k + 2 * pieces] * d, (long double)coefs[k + 3 * pieces]};
  return {t[0] + t[1] + t[2] + t[3],
          std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) + std::fabs(t[3])};
}

class Grid : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bins_ = new th::Mex("grid_bin_index_c2");
    poly_ = new th::Mex("grid_poly3_c2");
  }
  static void TearDownTestSuite() {
    delete bins_;
    delete poly_;
  }

  // Bin indices through the artifact; checks the int32 count-by-1 column.
  static std::vector<std::int32_t> bins(double h, double count, const th::Array& breaks) {
    th::Array H = th::scalar(h), C = th::scalar(count);
    th::Result r = bins_->call({&H, &C, &breaks});
    EXPECT_TRUE(r.clean()) << th::describe(r);
    if (!r.ok) return {};
    const th::Array& o = r.out[0];
    EXPECT_EQ(o.cls(), th::Int32);
    EXPECT_FALSE(o.is_complex());
    EXPECT_EQ(o.cols(), 1u);
    return o.int32s();
  }

  // Curve values through the artifact; checks the real 1-by-count row.
  static std::vector<double> curve(double h, double count, const th::Array& breaks,
                                   const th::Array& coefs) {
    th::Array H = th::scalar(h), C = th::scalar(count);
    th::Result r = poly_->call({&H, &C, &breaks, &coefs});
    EXPECT_TRUE(r.clean()) << th::describe(r);
    if (!r.ok) return {};
    const th::Array& o = r.out[0];
    EXPECT_EQ(o.cls(), th::Double);
    EXPECT_FALSE(o.is_complex());
    EXPECT_EQ(o.rows(), 1u);
    return o.re();
  }

  static th::Mex* bins_;
  static th::Mex* poly_;
};

th::Mex* Grid::bins_ = nullptr;
th::Mex* Grid::poly_ = nullptr;

struct BinCase {
  const char* what;
  double h, count;
  std::vector<double> breaks;
  std::vector<std::int32_t> want;
};

TEST_F(Grid, BinIndexTable) {
  const double big = 524288.0;  // 2^19
  const std::vector<BinCase> cases = {
      {"first break 0 counted at x0", 1, 3, {0}, {1, 1, 1}},
      {"first break 1e-11 counted at x0", 1, 2, {1e-11}, {1, 1}},
      {"first break 3e-11 not counted at x0 (0 > 0 false)", 1, 2, {3e-11}, {0, 1}},
      {"first break 2.9e-11 counted at x0", 1, 1, {2.9e-11}, {1}},
      {"point equal to a break counts it", 0.5, 5, {1, 2}, {0, 0, 1, 1, 2}},
      {"break 1e-11 above the point counts", 1, 2, {1 + 1e-11}, {0, 1}},
      {"break 4e-11 above the point does not", 1, 2, {1 + 4e-11}, {0, 0}},
      {"tolerance still acts at 2^19", big, 2, {big}, {0, 1}},
      {"tolerance vanishes above 2^19", big + 1, 2, {big + 1}, {0, 0}},
      {"tolerance vanishes at 2^20", 2 * big, 3, {2 * big, 4 * big}, {0, 0, 1}},
      {"repeats passed together", 1, 3, {1, 1, 1, 2}, {0, 3, 4}},
      {"negative step keeps the index of x0", -1, 3, {-5, 0, 5}, {2, 2, 2}},
      {"NaN step gives 0 everywhere", nan, 3, {-1, 0}, {0, 0, 0}},
      {"infinite step: x0 = 0 * inf is NaN and counts nothing", inf, 3, {-1, 2}, {0, 2, 2}},
      {"NaN break stops the pass for good", 1, 4, {1, nan, 2}, {0, 1, 1, 1}},
      {"unsorted: smaller break counted once the larger is passed", 1, 4, {2, 1}, {0, 0, 2, 2}},
      {"every break below 3e-11: every index n", 1, 3, {-3, -1, 0, 2e-11}, {4, 4, 4}},
      {"every break above the grid: every index 0", 1, 3, {3, 4}, {0, 0, 0}},
      {"infinite break never passed", 1e300, 3, {inf}, {0, 0, 0}},
      {"-inf break passed at x0", 1, 2, {-inf, 1}, {1, 2}},
      {"count truncated toward zero: 10.9 gives 10", 1, 10.9, {4.5}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}},
      {"count 0.7 gives no points", 1, 0.7, {1}, {}},
      {"count 0 gives no points", 1, 0, {1}, {}},
      {"negative count gives no points", 1, -3, {1}, {}},
      {"no breaks", 1, 3, {}, {0, 0, 0}},
  };
  for (const BinCase& c : cases) {
    SCOPED_TRACE(c.what);
    const th::Array col = c.breaks.empty() ? th::empty(0, 0) : th::column(c.breaks);
    EXPECT_EQ(bins(c.h, c.count, col), c.want);
    if (c.breaks.empty()) continue;
    EXPECT_EQ(bins(c.h, c.count, th::row(c.breaks)), c.want) << "as a row";
  }
}

// Shapes that hold no breaks, and the output's own shape for each count.
TEST_F(Grid, BinIndexShapes) {
  for (auto [m, n] : {std::pair{0, 0}, {1, 0}, {0, 1}, {0, 5}, {7, 0}}) {
    SCOPED_TRACE(std::to_string(m) + "-by-" + std::to_string(n) + " breaks");
    EXPECT_EQ(bins(1, 4, th::empty(m, n)), (std::vector<std::int32_t>{0, 0, 0, 0}));
  }
  for (double count : {0.0, 1.0, 5.0, -2.0}) {
    th::Array H = th::scalar(1), C = th::scalar(count), B = th::row({0.5, 2});
    th::Result r = bins_->call({&H, &C, &B});
    ASSERT_TRUE(r.clean()) << th::describe(r);
    EXPECT_EQ(r.out[0].rows(), static_cast<std::size_t>(count < 0 ? 0 : count));
    EXPECT_EQ(r.out[0].cols(), 1u);
    EXPECT_EQ(r.out[0].cls(), th::Int32);
  }
  // A matrix of breaks would be read as its first max(rows, cols) values: refused.
  th::Array H = th::scalar(1), C = th::scalar(4), M = th::real(2, 3, {0.5, 1.5, 2.5, 9, 9, 9});
  const th::Result r = bins_->call({&H, &C, &M});
  EXPECT_TRUE(r.raised("grid_bin_index_c2:badShape")) << th::describe(r);
  EXPECT_EQ(r.message, "grid_bin_index_c2: BREAKS must be a row or a column vector (the "
                       "breaks, ascending); it is 2-by-3.");
  // Only one output.
  th::Array B = th::row({0.5, 2});
  EXPECT_TRUE(bins_->call({&H, &C, &B}, 2).raised("grid_bin_index_c2:tooManyOutputs"));
}

// Random sorted breaks placed on and around grid points at the tolerance boundaries,
// small and beyond 2^19, against the plain count.
TEST_F(Grid, BinIndexMatchesPlainCount) {
  std::mt19937_64 rng(41);
  const double offsets[] = {0, 1e-11, -1e-11, 2.9e-11, 3e-11, -3e-11, 3.1e-11, 4e-11, -4e-11,
                            1e-9, -1e-9, 0.37, -0.37};
  for (int trial = 0; trial < 300; ++trial) {
    const double h = std::vector<double>{1, 0.1, 0.25, 1.0 / 3, 7.3, 524288.0, 1048576.5,
                                         1e-3}[trial % 8];
    const int count = 1 + static_cast<int>(rng() % 200);
    const int n = static_cast<int>(rng() % 60);
    std::vector<double> breaks;
    for (int m = 0; m < n; ++m) {
      const int j = static_cast<int>(rng() % (count + 4)) - 2;
      breaks.push_back(point(j, h) + offsets[rng() % std::size(offsets)]);
      if (rng() % 5 == 0) breaks.push_back(breaks.back());  // a repeat
    }
    std::sort(breaks.begin(), breaks.end());
    SCOPED_TRACE("h = " + std::to_string(h) + ", breaks " + th::show(breaks));
    const th::Array b = breaks.empty() ? th::empty(0, 0) : th::row(breaks);
    EXPECT_EQ(bins(h, count, b), plain_bins(h, count, breaks));
  }
}

struct CurveCase {
  const char* what;
  double h, count;
  std::vector<double> breaks, coefs;
  std::vector<double> want;
};

TEST_F(Grid, CurveTable) {
  // Pieces on [0, 1] and [1, 2]: P0(d) = d^3 + 2d^2 + 3d + 4, P1(d) = -d^3 + 5d^2 - 6d + 7.
  const std::vector<double> b2 = {0, 1, 2};
  const std::vector<double> c2 = {1, -1, 2, 5, 3, -6, 4, 7};
  const double d = (1 - 1e-11) - 1.0;  // from the interior break 1 to the point 1 - 1e-11
  const double at_minus = ((-1 * d + 5) * d - 6) * d + 7;
  const std::vector<CurveCase> cases = {
      {"count 1: the single point x0 = 0", 1, 1, b2, c2, {4}},
      {"point at an interior break: that piece's constant", 1, 3, b2, c2, {4, 7, 5}},
      {"1e-11 below an interior break: the later piece, d < 0", 1 - 1e-11, 2, b2, c2,
       {4, at_minus}},
      {"first break above zero: the first cubic extrapolated backwards", 1, 3, {2, 5},
       {1, 0, 0, 0}, {-8, -1, 0}},
      {"one piece, constant curve", 0.5, 4, {-1, 10}, {0, 0, 0, 2.5}, {2.5, 2.5, 2.5, 2.5}},
      {"one piece, a cubic", 1, 3, {0, 5}, {1, 0, 0, 0}, {0, 1, 8}},
      {"past the last break: the last piece extrapolated", 1, 4, {0, 1, 2}, {0, 0, 0, 0, 0, 1, 0, 1},
       {0, 1, 2, 3}},
      {"past the last break with a cubic last piece", 1, 5, b2, c2,
       {4, 7, 5, 7, 7}},
      {"NaN step: NaN everywhere", nan, 3, b2, c2, {nan, nan, nan}},
      {"NaN coefficient only where its piece is used", 1, 3, b2, {nan, -1, 2, 5, 3, -6, 4, 7},
       {nan, 7, 5}},
      // The pass tests -1e20 in place of the first break, so a NaN there spoils only d
      // of the first piece and the later points still find their own pieces.
      {"NaN first break only where its piece is used", 1, 2, {nan, 1, 2}, c2, {nan, 7}},
      {"count 0", 1, 0, b2, c2, {}},
      {"negative count", 1, -4, b2, c2, {}},
  };
  for (const CurveCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double> got = curve(c.h, c.count, th::column(c.breaks), th::column(c.coefs));
    EXPECT_TRUE(th::same_bits(got, c.want)) << th::show(got) << " want " << th::show(c.want);
    const std::size_t rows = c.breaks.size() - 1;
    const std::vector<double> as_matrix =
        curve(c.h, c.count, th::row(c.breaks), th::real(rows, 4, c.coefs));
    EXPECT_TRUE(th::same_bits(as_matrix, c.want)) << "breaks row, coefficients matrix";
  }
}

// Coefficients are read with the stride n - 1: an (n - 1)-by-4 matrix, or its values as
// one vector in the same order. Another matrix, or a vector with values to spare, would
// be read from the wrong places or in part: refused.
TEST_F(Grid, CoefficientsReadWithBreaksStride) {
  const std::vector<double> breaks = {0, 1, 2};
  const std::vector<double> flat = {1, -1, 2, 5, 3, -6, 4, 7};
  const std::vector<double> want = curve(0.25, 9, th::row(breaks), th::column(flat));
  EXPECT_TRUE(th::same_bits(curve(0.25, 9, th::row(breaks), th::real(2, 4, flat)), want));
  EXPECT_TRUE(th::same_bits(curve(0.25, 9, th::row(breaks), th::row(flat)), want));
  EXPECT_TRUE(th::same_bits(want, plain_curve(0.25, 9, breaks, flat)));
  const th::Array H = th::scalar(0.25), C = th::scalar(9), B = th::row(breaks);
  for (const th::Array& c : grid_ref::bad_coefficient_shapes(flat)) {
    const std::string shape = std::to_string(c.rows()) + "-by-" + std::to_string(c.cols());
    SCOPED_TRACE(shape);
    const th::Result r = poly_->call({&H, &C, &B, &c});
    EXPECT_TRUE(r.raised("grid_poly3_c2:badShape")) << th::describe(r);
    EXPECT_EQ(r.message, "grid_poly3_c2: COEFS must be 2-by-4 (one row of four coefficients, "
                         "cubic first, per piece of the 3 breaks in BREAKS) or those 8 values as "
                         "one vector; it is " + shape + ".");
  }
}

// Random curves with breaks on, near and between grid points, a first break above or
// below zero, and points past the last break: bit for bit against plain search and
// Horner; against the power form in long double to rounding.
TEST_F(Grid, CurveMatchesDirectEvaluation) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(-1, 1);
  const double offsets[] = {0, 1e-11, -1e-11, 3e-11, -3e-11, 4e-11, -4e-11, 0.31, -0.31};
  for (int trial = 0; trial < 300; ++trial) {
    const double h = std::vector<double>{0.01, 0.25, 1.0 / 7, 3.0, 1e-4}[trial % 5];
    const int count = 1 + static_cast<int>(rng() % 300);
    const int n = 2 + static_cast<int>(rng() % 25);
    std::vector<double> breaks;
    for (int m = 0; m < n; ++m) {
      const int j = static_cast<int>(rng() % (count + 20)) - 10;
      breaks.push_back(point(j, h) + offsets[rng() % std::size(offsets)]);
    }
    std::sort(breaks.begin(), breaks.end());
    if (trial % 3 == 0) breaks[1] = breaks[0];  // an empty piece
    std::vector<double> coefs;
    for (int m = 0; m < 4 * (n - 1); ++m) coefs.push_back(u(rng) * 4);
    SCOPED_TRACE("trial " + std::to_string(trial) + ", breaks " + th::show(breaks));
    const std::vector<double> got = curve(h, count, th::row(breaks), th::column(coefs));
    const std::vector<double> want = plain_curve(h, count, breaks, coefs);
    ASSERT_TRUE(th::same_bits(got, want)) << th::show(got) << "\nwant " << th::show(want);
    for (int j = 0; j < count; ++j) {
      const Power p = power_form(point(j, h), breaks, coefs);
      EXPECT_NEAR(got[j], (double)p.value, 1e-14 * (double)p.scale) << "j = " << j;
    }
  }
}

TEST_F(Grid, ArgumentErrors) {
  const th::Array h = th::scalar(1), count = th::scalar(3), none = th::empty(0, 0);
  const th::Array br = th::row({0, 1, 2}), cf = th::column(std::vector<double>(8, 0.0));
  const th::Array short_cf = th::column(std::vector<double>(7, 0.0));
  const th::Array one = th::scalar(0), row0 = th::empty(1, 0);
  const th::Array huge = th::scalar(2147483648.0), nan_count = th::scalar(nan);
  const th::Array min_count = th::scalar(-2147483649.0);
  const th::Array i32 = th::of_class(th::Int32, 1, 3), cplx = th::complex(1, 1, {3}, {1});
  const std::vector<ErrorCase> cases = {
      {"bins: missing argument", bins_, {&h, &count}, "grid_bin_index_c2:notEnoughInputs"},
      {"bins: empty step", bins_, {&none, &count, &br}, "grid_bin_index_c2:emptyInput"},
      {"bins: empty count", bins_, {&h, &none, &br}, "grid_bin_index_c2:emptyInput"},
      {"bins: count 2^31", bins_, {&h, &huge, &br}, "grid_bin_index_c2:badCount"},
      {"bins: count below -2^31", bins_, {&h, &min_count, &br}, "grid_bin_index_c2:badCount"},
      {"bins: NaN count", bins_, {&h, &nan_count, &br}, "grid_bin_index_c2:badCount"},
      {"bins: int32 breaks", bins_, {&h, &count, &i32}, "grid_bin_index_c2:notDouble"},
      {"curve: missing argument", poly_, {&h, &count, &br}, "grid_poly3_c2:notEnoughInputs"},
      {"curve: one break", poly_, {&h, &count, &one, &cf}, "grid_poly3_c2:tooShort"},
      {"curve: no breaks", poly_, {&h, &count, &none, &cf}, "grid_poly3_c2:tooShort"},
      {"curve: 1-by-0 breaks", poly_, {&h, &count, &row0, &cf}, "grid_poly3_c2:tooShort"},
      {"curve: 4(n-1) - 1 coefficients", poly_, {&h, &count, &br, &short_cf},
       "grid_poly3_c2:tooShort"},
      {"curve: count 2^31", poly_, {&h, &huge, &br, &cf}, "grid_poly3_c2:badCount"},
      {"curve: NaN count", poly_, {&h, &nan_count, &br, &cf}, "grid_poly3_c2:badCount"},
      {"curve: empty step", poly_, {&none, &count, &br, &cf}, "grid_poly3_c2:emptyInput"},
      {"curve: int32 coefficients", poly_, {&h, &count, &br, &i32}, "grid_poly3_c2:notDouble"},
  };
  grid_ref::expect_errors(cases);
  // Counts and steps are read from the real part and the first element only.
  th::Array c3 = th::real(1, 2, {2.9, 100}), hh = th::real(2, 1, {0.5, 7});
  th::Result r = bins_->call({&hh, &c3, &br});
  ASSERT_TRUE(r.clean()) << th::describe(r);
  EXPECT_EQ(r.out[0].int32s(), (std::vector<std::int32_t>{1, 1}));
  th::Result rc = bins_->call({&h, &cplx, &br});
  ASSERT_TRUE(rc.clean()) << th::describe(rc);
  EXPECT_EQ(rc.out[0].rows(), 3u);
}

// Arbitrary shapes, lengths and values, sorted or not: every call either returns cleanly
// with outputs of the defined shape or raises an error of its own; none faults.
TEST_F(Grid, HostileArgumentsNeverFault) {
  std::mt19937_64 rng(77);
  grid_ref::Hostile any(rng);
  for (int trial = 0; trial < 3000; ++trial) {
    const th::Array h = th::scalar(any.step());
    const double c = any.count();
    const th::Array count = th::scalar(c);
    const th::Array br = any.array(6), cr = any.array(24);
    const th::Mex* m = trial % 2 == 0 ? bins_ : poly_;
    const th::Result r = m == bins_ ? m->call({&h, &count, &br}) : m->call({&h, &count, &br, &cr});
    grid_ref::expect_clean_or_own_error(*m, r, c, m == bins_);
    if (HasFatalFailure()) return;
  }
}

// The piece indices of a curve are the bin pass over the breaks with -1e20 first, held
// to 1 .. n - 1, whatever the breaks, step or NaNs: checked on the kernel itself, since
// an index 0 would read before the arrays, where no guard page lies.
TEST(GridPieces, AreBinIndicesWithFirstBreakReplacedAndHeldToPieces) {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> u(-5, 20);
  for (int trial = 0; trial < 2000; ++trial) {
    const int n = 2 + static_cast<int>(rng() % 8);
    const int count = static_cast<int>(rng() % 30);
    std::vector<double> breaks;
    for (int m = 0; m < n; ++m) breaks.push_back(rng() % 9 == 0 ? nan : u(rng));
    if (trial % 2) std::sort(breaks.begin(), breaks.end());
    const double h = std::vector<double>{0.7, -0.7, 0, nan, 1e30, -1e30}[trial % 6];
    std::vector<double> replaced = breaks;
    replaced[0] = -1e20;
    std::vector<std::int32_t> want(count), got(count, -7);
    grid_bin_index(want.data(), &h, replaced.data(), count, n);
    for (std::int32_t& i : want) i = std::clamp(i, 1, n - 1);
    grid_piece_index(got.data(), &h, breaks.data(), count, n);
    ASSERT_EQ(got, want) << "h = " << h << ", breaks " << th::show(breaks);
  }
}

}  // namespace
