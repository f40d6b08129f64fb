// preceding_index_c, active_bounds_c and rank_positions through their built artifacts:
// tables of exact cases (ties, tolerance edges, NaN, the magnitudes where the 1e-10
// tolerance shrinks to one ulp or to nothing), brute-force searches on random sorted
// vectors compared bit for bit, shapes, empty arguments and argument errors.
#include <gtest/gtest.h>

#include <algorithm>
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
const double p19 = 524288.0;   // 2^19: ulp 2^-33 (1.16e-10), so x - 1e-10 rounds to x - 1 ulp
const double u19 = 0x1p-33;
const double p20 = 1048576.0;  // 2^20: ulp 2^-32 (2.3e-10), so x - 1e-10 rounds back to x
const double u20 = 0x1p-32;
// Across the binade boundary at 256 the tolerance must go on the bound, rounded there,
// not on the element: moving it to the other side changes these comparisons.
const double below256 = 0x1.fffffffffffffp+7;              // 256 - 2^-45
const double above256 = 0x1.0000000000001p+8;              // 256 + 2^-44
const double lo256 = 256 + 1e-10;                          // lo - 1e-10 > below256
const double hi256 = std::nextafter(256 - 1e-10, 512.0);   // hi + 1e-10 >= above256

// Calls a two-vector function and checks the result is a clean q-by-1 real double column.
Vec column_result(const th::Mex& m, const th::Array& a, const th::Array& b, std::size_t q) {
  const th::Result r = m.call({&a, &b});
  EXPECT_TRUE(r.clean()) << m.name() << ": " << th::describe(r);
  if (!r.ok) return {};
  EXPECT_EQ(r.out[0].cls(), th::Double);
  EXPECT_FALSE(r.out[0].is_complex());
  EXPECT_EQ(r.out[0].rows(), q);
  EXPECT_EQ(r.out[0].cols(), 1u);
  return r.out[0].re();
}

// Every pairing of row and column shapes gives the same bits.
Vec column_result_all_shapes(const th::Mex& m, const Vec& a, const Vec& b) {
  const th::Array ac = th::column(a), bc = th::column(b);
  const Vec want = column_result(m, ac, bc, b.size());
  const th::Array ar = th::row(a), br = th::row(b);
  EXPECT_TRUE(th::same_bits(column_result(m, ar, bc, b.size()), want)) << m.name();
  EXPECT_TRUE(th::same_bits(column_result(m, ac, br, b.size()), want)) << m.name();
  EXPECT_TRUE(th::same_bits(column_result(m, ar, br, b.size()), want)) << m.name();
  return want;
}

// Random ascending vector with many repeats and exact hits on a coarse lattice.
Vec sorted_random(std::mt19937_64& rng, std::size_t len, double scale) {
  std::uniform_int_distribution<int> lattice(0, 40);
  std::uniform_real_distribution<double> any(0.0, 10.0);
  std::bernoulli_distribution on_lattice(0.5);
  Vec v(len);
  for (double& d : v) d = scale * (on_lattice(rng) ? lattice(rng) / 4.0 : any(rng));
  std::sort(v.begin(), v.end());
  return v;
}

// Near-copies of values of `from`: exact, and just inside and just outside 1e-10.
Vec near_values(std::mt19937_64& rng, const Vec& from, std::size_t len) {
  static const double offsets[] = {0.0, 5e-11, -5e-11, 1e-10, -1e-10, 1.5e-10, -1.5e-10, 0.3, -0.3};
  Vec v;
  if (from.empty()) return v;
  std::uniform_int_distribution<std::size_t> pick(0, from.size() - 1);
  std::uniform_int_distribution<int> off(0, 8);
  for (std::size_t k = 0; k < len; ++k) v.push_back(from[pick(rng)] + offsets[off(rng)]);
  std::sort(v.begin(), v.end());
  return v;
}

class SearchUtilities : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    preceding_ = new th::Mex("preceding_index_c");
    bounds_ = new th::Mex("active_bounds_c");
    ranks_ = new th::Mex("rank_positions");
  }
  static void TearDownTestSuite() {
    delete preceding_;
    delete bounds_;
    delete ranks_;
  }

  struct Bounds {
    double first = -1, last = -1;
  };

  static Bounds bounds(const th::Array& x, double lo, double hi, int nlhs = 2) {
    const th::Array l = th::scalar(lo), h = th::scalar(hi);
    const th::Result r = bounds_->call({&x, &l, &h}, nlhs);
    EXPECT_TRUE(r.clean()) << th::describe(r);
    Bounds b;
    if (!r.ok) return b;
    EXPECT_EQ(r.out.size(), static_cast<std::size_t>(nlhs < 1 ? 1 : nlhs));
    for (std::size_t k = 0; k < r.out.size(); ++k) {
      EXPECT_EQ(r.out[k].cls(), th::Double);
      EXPECT_FALSE(r.out[k].is_complex());
      EXPECT_EQ(r.out[k].rows(), 1u);
      EXPECT_EQ(r.out[k].cols(), 1u);
    }
    b.first = r.out[0].re()[0];
    if (r.out.size() > 1) b.last = r.out[1].re()[0];
    return b;
  }
  static Bounds bounds(const Vec& x, double lo, double hi) {
    const th::Array c = th::column(x), rw = th::row(x);
    const Bounds a = bounds(c, lo, hi), b = bounds(rw, lo, hi);
    EXPECT_EQ(th::bits(a.first), th::bits(b.first));
    EXPECT_EQ(th::bits(a.last), th::bits(b.last));
    return a;
  }

  static th::Mex* preceding_;
  static th::Mex* bounds_;
  static th::Mex* ranks_;
};

th::Mex* SearchUtilities::preceding_ = nullptr;
th::Mex* SearchUtilities::bounds_ = nullptr;
th::Mex* SearchUtilities::ranks_ = nullptr;

// ---------------------------------------------------------------------------------------
// preceding_index_c

struct TwoVectorCase {
  const char* what;
  Vec a, b, want;
};

TEST_F(SearchUtilities, PrecedingIndexTable) {
  const std::vector<TwoVectorCase> cases = {
      {"ties report the last equal", {1, 2, 2, 3}, {0, 1, 2, 2.5, 3, 9}, {1, 1, 3, 3, 4, 4}},
      {"one reference value", {5}, {1, 5, 9}, {1, 1, 1}},
      {"equal counts, no tolerance", {1, 2}, {2}, {2}},
      {"a hair below is below", {1, 2}, {2 - 1e-10, std::nextafter(2.0, 0.0)}, {1, 1}},
      {"below the first gives 1", {1, 2, 3}, {-inf_, 0.5, 1}, {1, 1, 1}},
      {"beyond the last gives n", {1, 2, 3}, {3, 1e300, inf_}, {3, 3, 3}},
      {"signed zeros are equal", {-1, 0, 1}, {-0.0, 0.0}, {2, 2}},
      {"NaN query keeps the pointer", {1, 2, 3}, {0.5, nan_, 2.5}, {1, 2, 2}},
      {"NaN last query gets n", {1, 2, 3}, {nan_}, {3}},
      {"NaN reference stops the walk", {1, nan_, 3}, {0, 2, 5}, {2, 2, 3}},
      {"descending queries follow later ones", {1, 2, 3}, {3, 1.5}, {1, 1}},
      {"all repeats", {4, 4, 4, 4}, {3, 4, 5}, {1, 4, 4}},
      {"empty queries", {1, 2}, {}, {}},
  };
  for (const auto& c : cases) {
    const Vec got = column_result_all_shapes(*preceding_, c.a, c.b);
    EXPECT_TRUE(th::same_bits(got, c.want)) << c.what << ": got " << th::show(got);
  }
}

TEST_F(SearchUtilities, PrecedingIndexEmptyShapes) {
  // Any reference without elements (1-by-0 too): every query has no preceding value, 0.
  const th::Array q = th::column({-1, 0, 7});
  for (auto [m, n] : {std::pair<std::size_t, std::size_t>{0, 0}, {1, 0}, {0, 1}, {0, 5}}) {
    const th::Array e = th::empty(m, n);
    EXPECT_TRUE(th::same_bits(column_result(*preceding_, e, q, 3), {0, 0, 0})) << m << "x" << n;
    // Queries without elements give a 0-by-1 result, whatever the reference.
    const th::Array ref = th::row({1, 2, 3});
    EXPECT_TRUE(column_result(*preceding_, ref, e, 0).empty()) << m << "x" << n;
    EXPECT_TRUE(column_result(*preceding_, e, e, 0).empty()) << m << "x" << n;
  }
  // Shapes without elements are never refused, even with both dimensions matrix-like
  // elsewhere; 0-by-5 queries give 0-by-1.
  const th::Array e05 = th::empty(0, 5), ref = th::row({1, 2, 3});
  EXPECT_TRUE(column_result(*preceding_, e05, e05, 0).empty());
}

// Against a plain search per query: the last index whose value is not above it, or 1.
TEST_F(SearchUtilities, PrecedingIndexMatchesPlainSearch) {
  std::mt19937_64 rng(5);
  std::uniform_int_distribution<std::size_t> len(1, 300);
  for (int trial = 0; trial < 300; ++trial) {
    const double scale = trial % 3 == 0 ? p19 / 10 : 1.0;
    const Vec ref = sorted_random(rng, len(rng), scale);
    Vec q = near_values(rng, ref, len(rng));
    const Vec extra = sorted_random(rng, trial % 7, scale * 1.2);
    q.insert(q.end(), extra.begin(), extra.end());
    std::sort(q.begin(), q.end());
    Vec want;
    for (double v : q) {
      std::size_t pos = 1;
      for (std::size_t k = 0; k < ref.size(); ++k)
        if (ref[k] <= v) pos = k + 1;
      want.push_back(static_cast<double>(pos));
    }
    const th::Array a = th::column(ref), b = th::column(q);
    ASSERT_TRUE(th::same_bits(column_result(*preceding_, a, b, q.size()), want))
        << "trial " << trial;
  }
}

// ---------------------------------------------------------------------------------------
// active_bounds_c

TEST_F(SearchUtilities, ActiveBoundsTable) {
  struct Case {
    const char* what;
    Vec x;
    double lo, hi, first, last;
  };
  const std::vector<Case> cases = {
      {"plain interval", {0.1, 0.2, 0.3, 0.4, 0.5}, 0.2, 0.4, 2, 4},
      {"lo 5e-11 above selects", {1, 2, 3}, 2 + 5e-11, 10, 2, 3},
      {"lo 2e-10 above does not", {1, 2, 3}, 2 + 2e-10, 10, 3, 3},
      {"hi 5e-11 below selects", {1, 2, 3}, 0, 3 - 5e-11, 1, 3},
      {"hi 2e-10 below does not", {1, 2, 3}, 0, 3 - 2e-10, 1, 2},
      {"repeats", {1, 1, 2, 2, 3}, 1, 2, 1, 4},
      {"nothing inside, one above", {1, 2, 3}, 1.5, 1.7, 2, 2},
      {"hi below lo", {1, 2, 3, 4}, 2.5, 1, 3, 3},
      {"everything below lo", {1, 2, 3}, 5, 10, 0, 0},
      {"one element above lo", {7}, 1, 0, 1, 1},
      {"one element below lo", {7}, 8, 9, 0, 0},
      {"hi below every element: last is first", {5, 6}, 0, 1, 1, 1},
      {"NaN lo", {1, 2, 3}, nan_, 10, 0, 0},
      {"NaN hi", {1, 2, 3}, 1.5, nan_, 2, 2},
      {"NaN elements never qualify", {nan_, 2, 3}, 1, 2.5, 2, 2},
      {"NaN at the end is passed over", {1, 2, nan_}, 0, 5, 1, 2},
      {"infinite bounds", {-inf_, 0, inf_}, -inf_, inf_, 1, 3},
      // At 2^19 an ulp is 1.16e-10: lo - 1e-10 rounds one ulp down, so an element one
      // ulp below lo (more than 1e-10 away) still counts; likewise one ulp above hi.
      {"2^19: one ulp below lo counts", {p19 - u19, p19, p19 + u19}, p19 + u19, -inf_, 2, 2},
      {"2^19: one ulp above hi counts", {p19 - 4 * u19, p19, p19 + u19}, 0, p19, 1, 3},
      // At 2^20 the tolerance rounds away: lo - 1e-10 is lo, hi + 1e-10 is hi.
      {"2^20: one ulp below lo is out", {p20, p20 + u20}, p20 + u20, inf_, 2, 2},
      {"2^20: one ulp above hi is out", {0, p20, p20 + u20}, 0, p20, 1, 2},
      {"256: lo - 1e-10 rounds above the element", {below256, 300}, lo256, inf_, 2, 2},
      {"256: hi + 1e-10 rounds onto the element", {0, above256}, 0, hi256, 1, 2},
  };
  for (const Case& c : cases) {
    const Bounds b = bounds(c.x, c.lo, c.hi);
    EXPECT_EQ(th::bits(b.first), th::bits(c.first)) << c.what << ": first " << b.first;
    EXPECT_EQ(th::bits(b.last), th::bits(c.last)) << c.what << ": last " << b.last;
  }
}

TEST_F(SearchUtilities, ActiveBoundsEmptyAndSlots) {
  for (auto [m, n] : {std::pair<std::size_t, std::size_t>{0, 0}, {1, 0}, {0, 1}, {0, 4}}) {
    const th::Array e = th::empty(m, n);
    const Bounds b = bounds(e, -inf_, inf_);
    EXPECT_EQ(th::bits(b.first), th::bits(0.0)) << m << "x" << n;
    EXPECT_EQ(th::bits(b.last), th::bits(0.0)) << m << "x" << n;
  }
  // One output requested (or none): only the slot the host offers is filled.
  const th::Array x = th::column({1, 2, 3});
  for (int nlhs : {0, 1}) EXPECT_EQ(bounds(x, 2, 3, nlhs).first, 2.0);
  // A complex x: only its real part is read.
  const th::Array cx = th::complex(3, 1, {1, 2, 3}, {9, -9, 9});
  const Bounds c = bounds(cx, 1.5, 2.5);
  EXPECT_EQ(c.first, 2.0);
  EXPECT_EQ(c.last, 2.0);
}

// Against the contract read literally: the first index at or above lo - 1e-10, then
// the largest later index at or below hi + 1e-10.
TEST_F(SearchUtilities, ActiveBoundsMatchesPlainSearch) {
  std::mt19937_64 rng(9);
  std::uniform_int_distribution<std::size_t> len(1, 200);
  for (int trial = 0; trial < 1000; ++trial) {
    const double scale = trial % 4 == 0 ? p19 / 10 : 1.0;
    const Vec x = sorted_random(rng, len(rng), scale);
    const Vec ends = near_values(rng, x, 2);
    double lo = ends[0], hi = ends[1];
    if (trial % 5 == 0) std::swap(lo, hi);
    double first = 0, last = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (x[i] >= lo - 1e-10) {
        first = static_cast<double>(i + 1);
        last = first;
        for (std::size_t l = i + 1; l < x.size(); ++l)
          if (x[l] <= hi + 1e-10) last = static_cast<double>(l + 1);
        break;
      }
    }
    const th::Array a = th::column(x);
    const Bounds b = bounds(a, lo, hi);
    ASSERT_EQ(th::bits(b.first), th::bits(first)) << "trial " << trial;
    ASSERT_EQ(th::bits(b.last), th::bits(last)) << "trial " << trial;
  }
}

// ---------------------------------------------------------------------------------------
// rank_positions

TEST_F(SearchUtilities, RankPositionsTable) {
  const std::vector<TwoVectorCase> cases = {
      {"half-integer positions", {1, 2, 3, 4}, {0.5, 1, 2.5, 4, 10}, {1, 1, 2.5, 3.5, 4.5}},
      {"5e-11 above is not past", {1}, {1 + 5e-11}, {1}},
      {"2e-10 above is past", {1}, {1 + 2e-10}, {1.5}},
      {"repeats all count", {1, 1, 1, 5}, {2}, {3.5}},
      {"every value below", {1, 2, 3}, {10, 20}, {3.5, 3.5}},
      {"infinite queries", {1, 2, 3}, {-inf_, inf_}, {1, 3.5}},
      {"NaN query keeps the count", {1, 2, 3}, {2.5, nan_, 10}, {2.5, 2.5, 3.5}},
      {"NaN first query", {1, 2, 3}, {nan_, 2.5}, {1, 2.5}},
      {"NaN sample stops the advance", {1, nan_, 3}, {5, 10}, {1.5, 1.5}},
      {"descending queries keep the count", {1, 2, 3, 4}, {3.5, 1.5}, {3.5, 3.5}},
      // 2^19: q - 1e-10 rounds one ulp down, so a value one ulp below is not yet passed,
      // two ulps below is.
      {"2^19: one ulp below", {p19}, {p19 + u19}, {1}},
      {"2^19: two ulps below", {p19}, {p19 + 2 * u19}, {1.5}},
      // 2^20: the tolerance vanishes, a value one ulp below the query is passed.
      {"2^20: one ulp below", {p20}, {p20 + u20}, {1.5}},
      {"2^20: equal", {p20}, {p20}, {1}},
      {"256: q - 1e-10 rounds above the sample", {below256}, {lo256}, {1.5}},
      {"empty queries", {1, 2}, {}, {}},
  };
  for (const auto& c : cases) {
    const Vec got = column_result_all_shapes(*ranks_, c.a, c.b);
    EXPECT_TRUE(th::same_bits(got, c.want)) << c.what << ": got " << th::show(got);
  }
}

TEST_F(SearchUtilities, RankPositionsEmptyShapes) {
  const th::Array q = th::row({-1, 0, 7});
  for (auto [m, n] : {std::pair<std::size_t, std::size_t>{0, 0}, {1, 0}, {0, 1}, {0, 5}}) {
    const th::Array e = th::empty(m, n);
    // An empty sample: every result is 1.
    EXPECT_TRUE(th::same_bits(column_result(*ranks_, e, q, 3), {1, 1, 1})) << m << "x" << n;
    const th::Array s = th::column({1, 2, 3});
    EXPECT_TRUE(column_result(*ranks_, s, e, 0).empty()) << m << "x" << n;
  }
}

// Against a plain count per query over the whole sample.
TEST_F(SearchUtilities, RankPositionsMatchPlainCount) {
  std::mt19937_64 rng(13);
  std::uniform_int_distribution<std::size_t> len(0, 300);
  for (int trial = 0; trial < 300; ++trial) {
    const double scale = trial % 3 == 0 ? p19 / 10 : 1.0;
    const Vec sample = sorted_random(rng, len(rng), scale);
    Vec q = near_values(rng, sample, len(rng));
    const Vec extra = sorted_random(rng, trial % 5, scale * 1.2);
    q.insert(q.end(), extra.begin(), extra.end());
    std::sort(q.begin(), q.end());
    Vec want;
    for (double v : q) {
      std::size_t c = 0;
      for (double s : sample)
        if (s < v - 1e-10) ++c;
      want.push_back(c == 0 ? 1.0 : static_cast<double>(c) + 0.5);
    }
    const th::Array a = th::column(sample), b = th::row(q);
    ASSERT_TRUE(th::same_bits(column_result(*ranks_, a, b, q.size()), want)) << "trial " << trial;
  }
}

// Long vectors, where the walks run far: both merges against binary searches.
TEST_F(SearchUtilities, LongVectorsMatchBinarySearch) {
  std::mt19937_64 rng(17);
  for (auto [n, q] : {std::pair<std::size_t, std::size_t>{200000, 150000}, {1000, 200000},
                      {200000, 50}}) {
    const Vec ref = sorted_random(rng, n, 100.0);
    Vec queries = near_values(rng, ref, q / 2);
    const Vec extra = sorted_random(rng, q - q / 2, 110.0);
    queries.insert(queries.end(), extra.begin(), extra.end());
    std::sort(queries.begin(), queries.end());
    Vec want_pos, want_rank;
    for (double v : queries) {
      const std::size_t le = std::upper_bound(ref.begin(), ref.end(), v) - ref.begin();
      want_pos.push_back(le == 0 ? 1.0 : static_cast<double>(le));
      const std::size_t below = std::lower_bound(ref.begin(), ref.end(), v - 1e-10) - ref.begin();
      want_rank.push_back(below == 0 ? 1.0 : static_cast<double>(below) + 0.5);
    }
    const th::Array a = th::column(ref), b = th::column(queries);
    EXPECT_TRUE(th::same_bits(column_result(*preceding_, a, b, q), want_pos)) << n << " " << q;
    EXPECT_TRUE(th::same_bits(column_result(*ranks_, a, b, q), want_rank)) << n << " " << q;
  }
}

// ---------------------------------------------------------------------------------------
// Argument errors, shared by the three

TEST_F(SearchUtilities, BadArgumentsRaiseErrors) {
  const th::Array v = th::column({1, 2, 3}), s = th::scalar(1), e = th::empty(0, 0),
                  i32 = th::of_class(th::Int32, 3, 1), chr = th::of_class(th::Char, 1, 3),
                  lg = th::of_class(th::Logical, 1, 1), sp = th::sparse(3, 1, 1),
                  mat = th::real(2, 3, {1, 2, 3, 100, 100, 100});
  struct Case {
    const th::Mex* m;
    std::vector<const th::Array*> args;
    const char* reason;
    const char* message;  // checked when given
  };
  const std::vector<Case> cases = {
      {preceding_, {}, "notEnoughInputs", nullptr},
      {preceding_, {&v}, "notEnoughInputs", nullptr},
      {preceding_, {&i32, &v}, "notDouble",
       "preceding_index_c: REF must be a double array, not int32."},
      {preceding_, {&v, &chr}, "notDouble", nullptr},
      {preceding_, {&sp, &v}, "sparseInput", nullptr},
      {preceding_, {&v, &sp}, "sparseInput", nullptr},
      {bounds_, {&v, &s}, "notEnoughInputs", nullptr},
      {bounds_, {&lg, &s, &s}, "notDouble", nullptr},
      {bounds_, {&sp, &s, &s}, "sparseInput", nullptr},
      {bounds_, {&v, &e, &s}, "emptyInput", "active_bounds_c: LO must not be empty."},
      {bounds_, {&v, &s, &e}, "emptyInput", "active_bounds_c: HI must not be empty."},
      {bounds_, {&e, &e, &e}, "emptyInput", nullptr},
      {bounds_, {&v, &i32, &s}, "notDouble", nullptr},
      {ranks_, {&v}, "notEnoughInputs", nullptr},
      {ranks_, {&v, &i32}, "notDouble",
       "rank_positions: QUERIES must be a double array, not int32."},
      {ranks_, {&sp, &v}, "sparseInput", nullptr},
      // A matrix would be read as its first max(rows, columns) elements.
      {preceding_, {&mat, &v}, "badShape",
       "preceding_index_c: REF must be a row or a column vector (the sorted reference values); "
       "it is 2-by-3."},
      {preceding_, {&v, &mat}, "badShape",
       "preceding_index_c: QUERIES must be a row or a column vector (the ascending queries); it "
       "is 2-by-3."},
      {bounds_, {&mat, &s, &s}, "badShape",
       "active_bounds_c: X must be a row or a column vector (the sorted values); it is 2-by-3."},
      {ranks_, {&mat, &v}, "badShape",
       "rank_positions: SAMPLE must be a row or a column vector (the sorted sample); it is "
       "2-by-3."},
      {ranks_, {&v, &mat}, "badShape", nullptr},
  };
  // More outputs than each has.
  EXPECT_TRUE(preceding_->call({&v, &v}, 2).raised("preceding_index_c:tooManyOutputs"));
  EXPECT_TRUE(ranks_->call({&v, &v}, 2).raised("rank_positions:tooManyOutputs"));
  const th::Result three = bounds_->call({&v, &s, &s}, 3);
  EXPECT_EQ(three.message, "active_bounds_c: 3 outputs were requested; it returns at most 2.");
  for (const Case& c : cases) {
    std::vector<const mxArray*> args;
    for (const th::Array* a : c.args) args.push_back(a->get());
    const th::Result r = c.m->call(args, c.m == bounds_ ? 2 : 1);
    EXPECT_TRUE(r.raised(c.m->name() + ":" + c.reason)) << c.m->name() << " " << c.reason << ": "
                                                        << th::describe(r);
    EXPECT_TRUE(r.args_intact);
    EXPECT_EQ(r.leaked_blocks, 0);
    EXPECT_EQ(r.message.rfind(c.m->name() + ": ", 0), 0u) << r.message;
    if (c.message != nullptr) {
      EXPECT_EQ(r.message, c.message);
    }
  }
}

}  // namespace
