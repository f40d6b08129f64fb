// running_peak_c through its built artifact: exact cases (NaN passed over or carried,
// signed-zero ties), the row-by-row recurrence on random matrices of every shape
// compared bit for bit, empty shapes and argument errors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "testhost/harness.h"

namespace {

using Vec = std::vector<double>;

const double nan_ = std::numeric_limits<double>::quiet_NaN();
const double inf_ = std::numeric_limits<double>::infinity();

class RunningPeak : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { mex_ = new th::Mex("running_peak_c"); }
  static void TearDownTestSuite() { delete mex_; }

  // Runs on an m-by-n matrix and checks the result is a clean real m-by-n double.
  static Vec run(std::size_t m, std::size_t n, const Vec& x) {
    const th::Array a = th::real(m, n, x);
    const th::Result r = mex_->call({&a});
    EXPECT_TRUE(r.clean()) << th::describe(r);
    if (!r.ok) return {};
    EXPECT_EQ(r.out[0].cls(), th::Double);
    EXPECT_FALSE(r.out[0].is_complex());
    EXPECT_EQ(r.out[0].rows(), m);
    EXPECT_EQ(r.out[0].cols(), n);
    return r.out[0].re();
  }

  static th::Mex* mex_;
};

th::Mex* RunningPeak::mex_ = nullptr;

// The recurrence as written, one row at a time.
Vec reference(std::size_t m, std::size_t n, const Vec& x) {
  Vec p(m * n);
  for (std::size_t i = 0; i < m; ++i) {
    double best = x[i];
    p[i] = best;
    for (std::size_t c = 1; c < n; ++c) {
      const double v = x[i + c * m];
      if (v > best) best = v;
      p[i + c * m] = best;
    }
  }
  return p;
}

TEST_F(RunningPeak, Table) {
  struct Case {
    const char* what;
    std::size_t m, n;
    Vec x, want;  // column-major
  };
  const std::vector<Case> cases = {
      {"two rows", 2, 5, {3, 2, 1, 7, 4, 1, 1, 8, 5, 2}, {3, 2, 3, 7, 4, 7, 4, 8, 5, 8}},
      {"a column comes back unchanged", 4, 1, {4, -1, nan_, 2}, {4, -1, nan_, 2}},
      {"a row becomes its running maximum", 1, 6, {2, 1, 3, -5, 3, 9}, {2, 2, 3, 3, 3, 9}},
      {"leading NaN stays", 1, 3, {nan_, 1, 2}, {nan_, nan_, nan_}},
      {"inner NaN is passed over", 1, 4, {1, nan_, 0, 2}, {1, 1, 1, 2}},
      {"0 after -0 keeps -0", 1, 3, {-0.0, 0.0, 0.0}, {-0.0, -0.0, -0.0}},
      {"-0 after 0 keeps 0", 1, 2, {0.0, -0.0}, {0.0, 0.0}},
      {"infinities", 1, 4, {-inf_, -1e308, inf_, 1}, {-inf_, -1e308, inf_, inf_}},
      {"rows are independent", 3, 2, {1, nan_, 5, 0, 7, 6}, {1, nan_, 5, 1, nan_, 6}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(th::same_bits(run(c.m, c.n, c.x), c.want)) << c.what;
  }
}

TEST_F(RunningPeak, MatchesRowRecurrence) {
  std::mt19937_64 rng(21);
  std::uniform_real_distribution<double> val(-10, 10);
  std::uniform_int_distribution<int> kind(0, 19);
  const std::vector<std::pair<std::size_t, std::size_t>> shapes = {
      {1, 1}, {1, 2}, {2, 1}, {1, 257}, {257, 1}, {3, 7}, {7, 3}, {64, 64}, {1000, 5}, {5, 1000}};
  for (auto [m, n] : shapes) {
    for (int trial = 0; trial < 5; ++trial) {
      Vec x(m * n);
      for (double& v : x) {
        switch (kind(rng)) {
          case 0: v = nan_; break;
          case 1: v = 0.0; break;
          case 2: v = -0.0; break;
          case 3: v = inf_; break;
          default: v = val(rng);
        }
      }
      ASSERT_TRUE(th::same_bits(run(m, n, x), reference(m, n, x))) << m << "x" << n;
    }
  }
}

// An N-d argument keeps every dimension; its values are those of the rows-by-rest matrix
// the host reports for it, each row running across everything after the first dimension.
TEST_F(RunningPeak, KeepsEveryDimension) {
  std::mt19937_64 rng(11);
  std::uniform_int_distribution<int> v(-9, 9);
  const std::vector<std::vector<std::size_t>> shapes = {
      {2, 3, 4}, {1, 1, 5}, {3, 1, 2, 2}, {4, 2, 1}, {2, 0, 3}, {0, 2, 2}, {1, 2, 3, 1, 2}};
  for (const auto& dims : shapes) {
    std::size_t rest = 1;
    for (std::size_t k = 1; k < dims.size(); ++k) rest *= dims[k];
    Vec x(dims[0] * rest);
    for (double& e : x) e = v(rng) == 9 ? nan_ : v(rng) / 4.0;
    const th::Array a = th::real_nd(dims, x);
    const th::Result r = mex_->call({&a});
    ASSERT_TRUE(r.clean()) << th::describe(r);
    EXPECT_EQ(r.out[0].dims(), dims);
    EXPECT_TRUE(th::same_bits(r.out[0].re(), x.empty() ? Vec{} : reference(dims[0], rest, x)));
  }
}

TEST_F(RunningPeak, EmptyShapesAndErrors) {
  // 0-by-n, 0-by-0 and m-by-0 hold nothing: the empty result of the same shape.
  for (auto [m, n] : {std::pair<std::size_t, std::size_t>{0, 0}, {0, 1}, {0, 7}, {1, 0}, {5, 0}}) {
    const th::Array e = th::empty(m, n);
    const th::Result r = mex_->call({&e});
    ASSERT_TRUE(r.clean()) << m << "x" << n << ": " << th::describe(r);
    EXPECT_EQ(r.out[0].rows(), m);
    EXPECT_EQ(r.out[0].cols(), n);
    EXPECT_EQ(r.out[0].cls(), th::Double);
  }
  // A complex argument: only its real part is read, the result is real.
  const th::Array c = th::complex(1, 3, {1, 3, 2}, {5, 5, 5});
  const th::Result r = mex_->call({&c});
  ASSERT_TRUE(r.clean()) << th::describe(r);
  EXPECT_FALSE(r.out[0].is_complex());
  EXPECT_TRUE(th::same_bits(r.out[0].re(), {1, 3, 3}));

  const th::Array i32 = th::of_class(th::Int32, 2, 2), sp = th::sparse(2, 2, 1),
                  single = th::of_class(th::Single, 1, 3);
  const std::vector<std::pair<std::vector<const th::Array*>, const char*>> bad = {
      {{}, "notEnoughInputs"}, {{&i32}, "notDouble"}, {{&single}, "notDouble"},
      {{&sp}, "sparseInput"}};
  const th::Array x = th::row({1, 2});
  const th::Result two = mex_->call({&x}, 2);
  EXPECT_TRUE(two.raised("running_peak_c:tooManyOutputs")) << th::describe(two);
  for (const auto& [args, reason] : bad) {
    std::vector<const mxArray*> raw;
    for (const th::Array* a : args) raw.push_back(a->get());
    const th::Result e = mex_->call(raw);
    EXPECT_TRUE(e.raised(std::string("running_peak_c:") + reason)) << th::describe(e);
    EXPECT_TRUE(e.args_intact);
    EXPECT_EQ(e.message.rfind("running_peak_c: ", 0), 0u) << e.message;
  }
}

}  // namespace
