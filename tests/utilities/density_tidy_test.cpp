// density_tidy_c through its built artifact: the shape passes on exact cases (equal
// maxima, largest value first, NaN and signed zeros, degenerate sums), the scaling's
// order of operations, a brute-force envelope of range minima on random densities
// compared bit for bit, one-element and empty arguments, matrices, shapes and errors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "testhost/harness.h"

namespace {

using Vec = std::vector<double>;

const double nan_ = std::numeric_limits<double>::quiet_NaN();
const double inf_ = std::numeric_limits<double>::infinity();

// The defined scaling of an envelope: forward sum, reciprocal of the rounded product
// sum * step, one product per element.
Vec scaled(const Vec& y, double step) {
  double s = 0.0;
  for (double v : y) s += v;
  const double prod = s * step;
  const double f = 1.0 / prod;
  Vec out;
  for (double v : y) out.push_back(f * v);
  return out;
}

// Envelope of a NaN-free density by brute force: clip, locate the first largest value,
// then each element before it is the minimum of its stretch up to the peak and each
// element after it the minimum of its stretch from the peak.
Vec envelope(Vec y) {
  for (double& v : y)
    if (v < 0) v = 0;
  std::size_t p = 0;
  double best = 0.0;
  for (std::size_t i = 0; i < y.size(); ++i)
    if (y[i] > best) best = y[p = i];
  Vec e(y.size());
  for (std::size_t c = 0; c < y.size(); ++c) {
    std::size_t a = c < p ? c : p, b = c < p ? p : c;
    double m = y[a];
    for (std::size_t k = a; k <= b; ++k) m = std::fmin(m, y[k]);
    e[c] = m;
  }
  return e;
}

class DensityTidy : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { mex_ = new th::Mex("density_tidy_c"); }
  static void TearDownTestSuite() { delete mex_; }

  // Runs on an m-by-n argument; the result must be a clean real double of that shape.
  static Vec run(const th::Array& a, double step) {
    const th::Array s = th::scalar(step);
    const th::Result r = mex_->call({&a, &s});
    EXPECT_TRUE(r.clean()) << th::describe(r);
    if (!r.ok) return {};
    EXPECT_EQ(r.out[0].cls(), th::Double);
    EXPECT_FALSE(r.out[0].is_complex());
    EXPECT_EQ(r.out[0].rows(), a.rows());
    EXPECT_EQ(r.out[0].cols(), a.cols());
    return r.out[0].re();
  }
  // Row and column with the same values give the same bits, each in its own shape.
  static Vec run(const Vec& d, double step) {
    const th::Array c = th::column(d), rw = th::row(d);
    const Vec a = run(c, step), b = run(rw, step);
    EXPECT_TRUE(th::same_bits(a, b)) << th::show(d);
    return a;
  }

  static th::Mex* mex_;
};

th::Mex* DensityTidy::mex_ = nullptr;

TEST_F(DensityTidy, ShapeTable) {
  struct Case {
    const char* what;
    Vec density;
    double step;
    Vec shape;  // before scaling
  };
  const std::vector<Case> cases = {
      {"clip, peak inside", {-1, 2, 5, 3, 4, 1}, 0.5, {0, 2, 5, 3, 3, 1}},
      {"the first of equal maxima is the peak", {1, 3, 2, 3, 1}, 1, {1, 3, 2, 2, 1}},
      {"largest first stays", {4, 3, 2, 1}, 1, {4, 3, 2, 1}},
      {"largest first, then a rise", {4, 1, 2}, 1, {4, 1, 1}},
      {"two elements, peak first", {2, 1}, 1, {2, 1}},
      {"largest first, NaN beside it", {5, nan_, 1}, 1, {5, 5, 1}},
      {"two elements, peak last", {1, 2}, 1, {1, 2}},
      {"peak at the end", {1, 2, 3}, 2, {1, 2, 3}},
      {"already single-peaked", {0, 1, 3, 2, 1}, 0.25, {0, 1, 3, 2, 1}},
      {"dips before the peak are filled down", {3, 1, 4, 2, 6, 5, 6}, 1, {1, 1, 2, 2, 6, 5, 5}},
      {"NaN takes the neighbour on the peak side", {1, nan_, 3, nan_, 1}, 1, {1, 3, 3, 3, 1}},
      {"NaN first element", {nan_, 1, 2}, 1, {1, 1, 2}},
      {"NaN is never the peak", {nan_, 5, nan_}, 1, {5, 5, 5}},
      {"NaN neighbour is copied outward", {0, nan_, 0}, 1, {nan_, nan_, nan_}},
      {"-0 passes the clip", {-0.0, 1}, 1, {-0.0, 1}},
      {"infinite peak", {1, inf_, 2}, 1, {1, inf_, 2}},
      // Everything clips to 0: sum 0, factor infinite, every result 0 * inf = NaN.
      {"all negative", {-1, -2, -3}, 1, {0, 0, 0}},
      // step 0: infinite factor, zeros become NaN and positives infinite.
      {"zero step", {0, 2, 1}, 0, {0, 2, 1}},
      {"negative step", {1, 2, 1}, -0.5, {1, 2, 1}},
  };
  for (const Case& c : cases) {
    const Vec got = run(c.density, c.step);
    EXPECT_TRUE(th::same_bits(got, scaled(c.shape, c.step))) << c.what << ": got " << th::show(got);
  }
}

// Golden values where a rewritten scaling would differ in the last bit.
TEST_F(DensityTidy, ScalingOrderOfOperations) {
  // Multiply by the rounded reciprocal 1/7, never divide: 5 * fl(1/7) is not fl(5/7).
  const double f = 1.0 / 7.0;
  ASSERT_NE(5 * f, 5.0 / 7.0);
  EXPECT_TRUE(th::same_bits(run(Vec{-1, 2, 5, 3, 4, 1}, 0.5), {0, 2 * f, 5 * f, 3 * f, 3 * f, f}));
  // Reciprocal of the rounded product sum * step, not (1 / sum) / step.
  const double g = 1.0 / (3.0 * 0.7);
  ASSERT_NE(g, (1.0 / 3.0) / 0.7);
  EXPECT_TRUE(th::same_bits(run(Vec{1, 1, 1}, 0.7), {g, g, g}));
  // Sum from the first element: 1 + 1 + 1e16 is 1e16 + 2; from the last it is 1e16.
  const double h = 1.0 / (1e16 + 2);
  ASSERT_NE(h, 1.0 / 1e16);
  EXPECT_TRUE(th::same_bits(run(Vec{1, 1, 1e16}, 1), {h, h, 1e16 * h}));
}

TEST_F(DensityTidy, MatchesBruteForceEnvelope) {
  std::mt19937_64 rng(33);
  std::uniform_int_distribution<std::size_t> len(2, 400);
  std::uniform_real_distribution<double> val(-2, 10), step(0.001, 3);
  std::uniform_int_distribution<int> kind(0, 9);
  for (int trial = 0; trial < 400; ++trial) {
    Vec d(len(rng));
    for (double& v : d) {
      const int k = kind(rng);
      // Repeated values and exact zeros make ties and flat stretches common.
      v = k == 0 ? 0.0 : k == 1 ? 3.0 : val(rng);
    }
    const double h = step(rng);
    const th::Array a = trial % 2 ? th::column(d) : th::row(d);
    ASSERT_TRUE(th::same_bits(run(a, h), scaled(envelope(d), h))) << "trial " << trial;
  }
}

// The function's purpose: a density that already has the shape (non-negative, never
// decreasing up to its first largest value, never increasing after it) comes back only
// scaled, bit for bit, whichever element is the peak (the first one included).
TEST_F(DensityTidy, SinglePeakedComesBackOnlyScaled) {
  std::mt19937_64 rng(52);
  std::uniform_int_distribution<std::size_t> len(2, 300);
  std::uniform_real_distribution<double> unit(0, 1), step(0.001, 3);
  std::uniform_int_distribution<int> kind(0, 5);
  for (int trial = 0; trial < 600; ++trial) {
    const std::size_t n = len(rng);
    // The peak first in a third of the trials, last in a sixth, else anywhere.
    const int where = trial % 6;
    const std::size_t p = where < 2 ? 0 : where == 2 ? n - 1 : rng() % n;
    Vec d(n);
    d[p] = 1 + 9 * unit(rng);
    // Outward from the peak, each value at most its neighbour on the peak's side: equal
    // to it, zero, or a random fraction of it (ties and flat stretches are common).
    auto next = [&](double towards_peak) {
      const int k = kind(rng);
      return k == 0 ? towards_peak : k == 1 ? 0.0 : towards_peak * unit(rng);
    };
    for (std::size_t c = p; c-- > 0;) d[c] = next(d[c + 1]);
    for (std::size_t c = p + 1; c < n; ++c) d[c] = next(d[c - 1]);
    const double h = step(rng);
    ASSERT_TRUE(th::same_bits(run(d, h), scaled(d, h))) << "trial " << trial << ", peak " << p;
  }
  // Factor densities with their mode at 0: exponential, gamma of shape 1/2 and 1.
  for (double shape : {0.5, 1.0}) {
    Vec d;
    const double h = 0.1;
    for (int j = 0; j <= 300; ++j) {
      const double x = j * h;
      d.push_back(j == 0 && shape < 1 ? 50.0 : std::pow(x, shape - 1) * std::exp(-x));
    }
    EXPECT_TRUE(th::same_bits(run(d, h), scaled(d, h))) << "gamma shape " << shape;
  }
}

TEST_F(DensityTidy, OneElementEmptyAndMatrices) {
  // One element: clipped and scaled only.
  for (auto [v, h] :
       {std::pair<double, double>{5, 2}, {0.3, 0.7}, {-3, 1}, {nan_, 1}, {0, 1}, {-0.0, 2}}) {
    const th::Array a = th::scalar(v);
    EXPECT_TRUE(th::same_bits(run(a, h), scaled({v < 0 ? 0.0 : v}, h))) << v << " " << h;
  }
  // No elements, in any shape (1-by-0 too): the empty result of that shape.
  for (auto [m, n] : {std::pair<std::size_t, std::size_t>{0, 0}, {1, 0}, {0, 1}, {0, 5}, {5, 0}}) {
    const th::Array e = th::empty(m, n);
    EXPECT_TRUE(run(e, 1).empty()) << m << "x" << n;
  }
  // A matrix would have only its first max(m, n) elements tidied: refused, naming its
  // shape. A vector along a third dimension is still a vector.
  const Vec vals = {-1, 2, 5, 3, -7, nan_, 0.5, 9, -0.0, 11, 12, -13};
  const th::Array st = th::scalar(0.5);
  for (auto [m, n] : {std::pair<std::size_t, std::size_t>{3, 4}, {4, 3}, {2, 6}, {6, 2}}) {
    const th::Array a = th::real(m, n, vals);
    const th::Result r = mex_->call({&a, &st});
    EXPECT_TRUE(r.raised("density_tidy_c:badShape")) << th::describe(r);
    EXPECT_EQ(r.message, "density_tidy_c: DENSITY must be a row or a column vector (density "
                         "values on a uniform grid); it is " + std::to_string(m) + "-by-" +
                         std::to_string(n) + ".");
  }
  const th::Array cube = th::real_nd({2, 3, 2}, vals);
  const th::Result rc = mex_->call({&cube, &st});
  EXPECT_TRUE(rc.raised("density_tidy_c:badShape")) << th::describe(rc);
  EXPECT_NE(rc.message.find("it is 2-by-3-by-2."), std::string::npos) << rc.message;
  // The step is its first element.
  const th::Array d3 = th::column({1, 3, 2}), steps = th::row({0.5, 9, 9});
  const th::Result rs = mex_->call({&d3, &steps});
  ASSERT_TRUE(rs.clean()) << th::describe(rs);
  EXPECT_TRUE(th::same_bits(rs.out[0].re(), run(d3, 0.5)));
  // A complex density: only its real part is read, the result is real.
  const th::Array c = th::complex(1, 3, {1, 2, 1}, {4, 4, 4});
  EXPECT_TRUE(th::same_bits(run(c, 1), scaled({1, 2, 1}, 1)));
}

TEST_F(DensityTidy, BadArgumentsRaiseErrors) {
  const th::Array d = th::column({1, 2, 1}), s = th::scalar(1), e = th::empty(0, 0),
                  i32 = th::of_class(th::Int32, 3, 1), chr = th::of_class(th::Char, 1, 1),
                  sp = th::sparse(3, 1, 1);
  struct Case {
    std::vector<const th::Array*> args;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {{}, "notEnoughInputs"}, {{&d}, "notEnoughInputs"},   {{&i32, &s}, "notDouble"},
      {{&d, &chr}, "notDouble"}, {{&sp, &s}, "sparseInput"}, {{&d, &sp}, "sparseInput"},
      {{&d, &e}, "emptyInput"},  {{&e, &e}, "emptyInput"},
  };
  for (const Case& c : cases) {
    std::vector<const mxArray*> raw;
    for (const th::Array* a : c.args) raw.push_back(a->get());
    const th::Result r = mex_->call(raw);
    EXPECT_TRUE(r.raised(std::string("density_tidy_c:") + c.reason)) << th::describe(r);
    EXPECT_TRUE(r.args_intact);
    EXPECT_EQ(r.leaked_blocks, 0);
    EXPECT_EQ(r.message.rfind("density_tidy_c: ", 0), 0u) << r.message;
  }
  const th::Result r = mex_->call({&d, &e});
  EXPECT_EQ(r.message, "density_tidy_c: STEP must not be empty.");
}

}  // namespace
