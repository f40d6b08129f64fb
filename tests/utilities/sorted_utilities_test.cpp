// ordered_find_c and ordered_merge_c through their built artifacts: exact tables at the
// 1e-10 boundaries, repeats, NaN, the magnitude where the tolerance vanishes, shapes;
// random sorted inputs against a plain search and against unions built by construction,
// bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "testhost/harness.h"

namespace {

// Two built artifacts are loaded once into static handles that all the tests share. The fixture's
// find and merge helpers call them, check the type and shape of what comes back, and hand on plain
// vectors for comparison. Expected values come from hand-written tables, from plain_find, or from
// a union assembled next to its inputs. Tests of refusals and of exact output shape call the
// handles directly, because they need the whole Result. The random tests use fixed seeds, so a
// failing trial comes back on the next run.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
constexpr double tol = 1e-10;

th::Array vec(const std::vector<double>& v, bool as_row) {
  if (v.empty()) return th::empty(0, 0);
  return as_row ? th::row(v) : th::column(v);
}

// Each query searched from the start: the first reference value not below the query less
// the tolerance, matched when strictly within the tolerance.
void plain_find(const std::vector<double>& a, const std::vector<double>& b,
                std::vector<double>& found, std::vector<double>& pos) {
  // Zero is the answer for a query without a match, so the loop writes only the matches.
  found.assign(a.size(), 0.0);
  pos.assign(a.size(), 0.0);
  for (std::size_t j = 0; j < a.size(); ++j) {
    // Restarting at zero makes each answer independent of the query order. That agrees with the
    // tables only for ascending queries: for {3, 1, 3} against {1, 3} this search would find the
    // 1, while FindTable expects it missed.
    std::size_t i = 0;
    while (i < b.size() && a[j] - tol > b[i]) ++i;
    // Only the stopping element is tested. With query 1e-10 and references {0, 1e-10}, the advance
    // stops at 0 because 1e-10 - tol is not above 0; the difference then equals tol, so the query
    // is not found although an equal value follows. A NaN on either side makes these comparisons
    // false.
    if (i < b.size() && a[j] - b[i] < tol && a[j] - b[i] > -tol) {
      found[j] = 1;
      // Positions count from one, which leaves 0 free to mean no match.
      pos[j] = static_cast<double>(i + 1);
    }
  }
}

class Sorted : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    find_ = new th::Mex("ordered_find_c");
    merge_ = new th::Mex("ordered_merge_c");
  }
  static void TearDownTestSuite() {
    delete find_;
    delete merge_;
  }

  struct Found {
    std::vector<double> found, pos;
  };
  // Both outputs through the artifact; checks two real L_a-by-1 columns.
  static Found find(const th::Array& a, const th::Array& b) {
    // The checks here are EXPECT and not ASSERT because googletest's ASSERT macros return without
    // a value and so cannot be used in a function that returns one.
    th::Result r = find_->call({&a, &b}, 2);
    EXPECT_TRUE(r.clean()) << th::describe(r);
    // A failed call yields empty vectors, so the outputs are not indexed; the failure itself is
    // already recorded by the line above.
    if (!r.ok) return {};
    for (const th::Array& o : r.out) {
      EXPECT_EQ(o.cls(), th::Double);
      EXPECT_FALSE(o.is_complex());
      EXPECT_EQ(o.cols(), 1u);
    }
    return {r.out[0].re(), r.out[1].re()};
  }

  // The union through the artifact; checks a real K-by-1 column.
  static std::vector<double> merge(const th::Array& a, const th::Array& b) {
    th::Result r = merge_->call({&a, &b});
    EXPECT_TRUE(r.clean()) << th::describe(r);
    if (!r.ok) return {};
    EXPECT_EQ(r.out[0].cls(), th::Double);
    EXPECT_FALSE(r.out[0].is_complex());
    EXPECT_EQ(r.out[0].cols(), 1u);
    return r.out[0].re();
  }

  static th::Mex* find_;
  static th::Mex* merge_;
};

// The handles stay null until SetUpTestSuite runs, so nothing may use them during static
// initialisation.
th::Mex* Sorted::find_ = nullptr;
th::Mex* Sorted::merge_ = nullptr;

struct FindCase {
  const char* what;
  std::vector<double> a, b, found, pos;
};

TEST_F(Sorted, FindTable) {
  // Doubles just above 2^19 are 2^-33 apart, about 1.16e-10, and just above 2^20 they are 2^-32
  // apart, about 2.33e-10. Both steps exceed 1e-10, so even the next double up is no match.
  const double m19 = 524288.0, m20 = 1048576.0;
  // found and pos hold one entry per query, in query order. Rows with unsorted queries or running
  // out of references pin down the single forward pass: once it has moved beyond a reference, a
  // later smaller query cannot match it.
  const std::vector<FindCase> cases = {
      {"a = b", {1, 2, 3}, {1, 2, 3}, {1, 1, 1}, {1, 2, 3}},
      {"0.5e-10 above and below", {1 - 0.5e-10, 2 + 0.5e-10}, {1, 2}, {1, 1}, {1, 2}},
      {"2e-10 above and below", {1 - 2e-10, 2 + 2e-10}, {1, 2}, {0, 0}, {0, 0}},
      {"0.99e-10 from 0 found", {-0.99e-10, 0.99e-10}, {0}, {1, 1}, {1, 1}},
      {"exactly 1e-10 from 0 is not within (strict)", {-1e-10, 1e-10}, {0}, {0, 0}, {0, 0}},
      {"match tested only where the advance stops", {1e-10}, {0, 1e-10}, {0}, {0}},
      {"repeated queries share a position", {2, 2, 2}, {1, 2, 3}, {1, 1, 1}, {2, 2, 2}},
      {"repeated references: the first", {2}, {1, 2, 2, 3}, {1}, {2}},
      {"two references within tolerance: the lower", {1}, {1 - 0.5e-10, 1 + 0.5e-10}, {1}, {1}},
      {"unsorted queries: no look back", {3, 1, 3}, {1, 3}, {1, 0, 1}, {2, 0, 2}},
      {"queries all below", {-5, -4}, {1, 2}, {0, 0}, {0, 0}},
      {"queries all above: position runs out", {5, 6, 1}, {1, 2}, {0, 0, 0}, {0, 0, 0}},
      {"NaN query not found, position kept", {1, nan, 2}, {1, 2}, {1, 0, 1}, {1, 0, 2}},
      {"NaN reference stops the advance for good", {1, 2, 3}, {1, nan, 3}, {1, 0, 0}, {1, 0, 0}},
      {"2^19: spacing above the tolerance", {m19, m19 + 1.1641532182693481e-10}, {m19}, {1, 0},
       {1, 0}},
      {"2^20: only equal values match", {m20, std::nextafter(m20, 2 * m20)}, {m20}, {1, 0},
       {1, 0}},
      {"empty references: all zeros", {1, 2}, {}, {0, 0}, {0, 0}},
      {"empty queries", {}, {1, 2}, {}, {}},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool row : {false, true}) {
      // The two arguments get opposite orientations, so each row of the table also shows that a
      // row and a column can be mixed.
      const Found f = find(vec(c.a, row), vec(c.b, !row));
      EXPECT_TRUE(th::same_bits(f.found, c.found)) << th::show(f.found);
      EXPECT_TRUE(th::same_bits(f.pos, c.pos)) << th::show(f.pos);
    }
  }
}

// Vectors with a zero dimension are empty; a matrix, which would give only its first
// max(m, n) values, is refused.
TEST_F(Sorted, FindShapes) {
  for (auto [m, n] : {std::pair{1, 0}, {0, 1}, {0, 4}, {3, 0}}) {
    SCOPED_TRACE(std::to_string(m) + "-by-" + std::to_string(n));
    Found f = find(th::empty(m, n), th::row({1, 2}));
    // find also returns empty vectors when a call fails, so this line alone proves little; the
    // clean check inside find tells the two apart.
    EXPECT_TRUE(f.found.empty() && f.pos.empty());
    f = find(th::row({1, 2, 3}), th::empty(m, n));
    EXPECT_EQ(f.found, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(f.pos, (std::vector<double>{0, 0, 0}));
  }
  // The first three values of either matrix would pass for a sorted vector, so the contents give
  // no hint of trouble and the refusal has to come from the dimensions.
  th::Array ma = th::real(2, 3, {1, 3, 5, 0, 0, 0}), mb = th::real(3, 2, {3, 5, 7, 1, 1, 1}),
            vb = th::row({3, 5, 7});
  const th::Result fa = find_->call({&ma, &vb}, 2);
  EXPECT_TRUE(fa.raised("ordered_find_c:badShape")) << th::describe(fa);
  EXPECT_EQ(fa.message, "ordered_find_c: A must be a row or a column vector (the sorted query "
                        "values); it is 2-by-3.");
  const th::Result fb = find_->call({&vb, &mb}, 2);
  EXPECT_TRUE(fb.raised("ordered_find_c:badShape")) << th::describe(fb);
  EXPECT_EQ(fb.message, "ordered_find_c: B must be a row or a column vector (the sorted "
                        "reference values); it is 3-by-2.");
  // A vector along the third dimension is a vector: all of it is read.
  th::Array deep = th::real_nd({1, 1, 3}, {1, 3, 5});
  // Against {3, 5, 7} the 1 has no match, 3 is at position 1 and 5 at position 2. Reading only the
  // first element would give a single zero.
  const Found fd = find(deep, vb);
  EXPECT_EQ(fd.found, (std::vector<double>{0, 1, 1}));
  EXPECT_EQ(fd.pos, (std::vector<double>{0, 1, 2}));
  // Two dimensions above one make this a matrix even though the second is 1, and the message has
  // to list all three dimensions.
  th::Array cube = th::real_nd({2, 1, 3}, {1, 3, 5, 0, 0, 0});
  const th::Result fc = find_->call({&cube, &vb}, 2);
  EXPECT_TRUE(fc.raised("ordered_find_c:badShape")) << th::describe(fc);
  EXPECT_EQ(fc.message, "ordered_find_c: A must be a row or a column vector (the sorted query "
                        "values); it is 2-by-1-by-3.");
  EXPECT_TRUE(find_->call({&vb, &vb}, 3).raised("ordered_find_c:tooManyOutputs"));
  // One output slot: the flags alone.
  th::Array a = th::row({1, 2}), b = th::row({2});
  th::Result r = find_->call({&a, &b}, 1);
  // ASSERT, because the next line indexes the output, which a failed call may not have.
  ASSERT_TRUE(r.clean()) << th::describe(r);
  EXPECT_EQ(r.out[0].re(), (std::vector<double>{0, 1}));
}

// Sorted random vectors with repeats and values at and around the tolerance from each
// other, against the plain search, bit for bit.
TEST_F(Sorted, FindMatchesPlainSearch) {
  // The standard fixes the output of mt19937_64, and taking remainders instead of using
  // distributions keeps the inputs the same across standard libraries.
  std::mt19937_64 rng(17);
  // The offsets fall on, just inside and just outside the tolerance on both sides. Two values made
  // from the same base differ by the difference of their offsets, so 0.5e-10 and -0.5e-10 land
  // close to the limit itself.
  const double offsets[] = {0, 0.5e-10, -0.5e-10, 0.99e-10, -0.99e-10, 1e-10, -1e-10,
                            1.01e-10, -1.01e-10, 2e-10, -2e-10, 1e-3};
  for (int trial = 0; trial < 400; ++trial) {
    // At the two largest scales many of the small offsets round away, which exercises equal values
    // and neighbouring doubles.
    const double scale = std::vector<double>{1, 1000, 524288, 1048576, 1e-6}[trial % 5];
    std::vector<double> base;
    const int distinct = 1 + static_cast<int>(rng() % 40);
    for (int m = 0; m < distinct; ++m) base.push_back(scale * static_cast<double>(rng() % 64));
    std::vector<double> a, b;
    for (double v : base) {
      // Each vector takes the value independently, two times in three, so a value can end up in
      // both, in one or in neither.
      if (rng() % 3) b.push_back(v + offsets[rng() % std::size(offsets)]);
      if (rng() % 3) a.push_back(v + offsets[rng() % std::size(offsets)]);
      // The repeated element is the last one pushed, which may come from an earlier base value;
      // the empty test comes first because back() on an empty vector is undefined.
      if (rng() % 6 == 0 && !a.empty()) a.push_back(a.back());
      if (rng() % 6 == 0 && !b.empty()) b.push_back(b.back());
    }
    // The base values are drawn in random order, and plain_find matches a forward pass only on
    // ascending input.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    SCOPED_TRACE("a " + th::show(a) + "\nb " + th::show(b));
    std::vector<double> found, pos;
    plain_find(a, b, found, pos);
    // The scale repeats every 5 trials and the orientations every 2 and 3, so any 30 trials in a
    // row cover all their combinations.
    const Found f = find(vec(a, trial % 2), vec(b, trial % 3 == 0));
    ASSERT_TRUE(th::same_bits(f.found, found)) << th::show(f.found) << " want " << th::show(found);
    ASSERT_TRUE(th::same_bits(f.pos, pos)) << th::show(f.pos) << " want " << th::show(pos);
  }
}

// want is the exact output sequence, not a set: order, repeats and which of two near values
// survives all count.
struct MergeCase {
  const char* what;
  std::vector<double> a, b, want;
};

TEST_F(Sorted, MergeTable) {
  // Adding 1e-10 to 2^19 rounds up to the next double, but adding it to 2^20 changes nothing,
  // since it is less than half the spacing there.
  const double m19 = 524288.0, m20 = 1048576.0;
  // A match uses up one element from each side and keeps a's value. For {1 + 0.9e-10} and {1, 1 +
  // 0.5e-10} the first two pair and give 1 + 0.9e-10, then the leftover 1 + 0.5e-10 follows, so
  // the result may step down by less than the tolerance.
  const std::vector<MergeCase> cases = {
      {"near pair kept from a", {1, 2}, {2 + 0.5e-10, 3}, {1, 2, 3}},
      {"second repeat of a follows in the tail", {1, 1}, {1}, {1, 1}},
      {"repeats pair one to one", {1, 1}, {1, 1}, {1, 1}},
      {"2e-10 apart both kept", {1}, {1 + 2e-10}, {1, 1 + 2e-10}},
      {"2e-10 below both kept, b first", {1}, {1 - 2e-10}, {1 - 2e-10, 1}},
      {"out of order by less than the tolerance", {1 + 0.9e-10}, {1, 1 + 0.5e-10},
       {1 + 0.9e-10, 1 + 0.5e-10}},
      {"exactly 1e-10 above 0 is not one value", {0}, {1e-10}, {0, 1e-10}},
      {"exactly 1e-10 below is not one value", {1e-10}, {0}, {0, 1e-10}},
      {"2^19: equal values are one", {m19}, {m19}, {m19}},
      {"2^20: the tolerance vanishes, equal values both kept", {m20}, {m20}, {m20, m20}},
      {"NaN in b appended as soon as reached", {1, 3}, {2, nan, 4}, {1, 2, nan, 3, 4}},
      {"NaN in a: the rest of b first", {1, nan, 5}, {2, 3}, {1, 2, 3, nan, 5}},
      {"b empty", {3, 1, 2}, {}, {3, 1, 2}},
      {"a empty", {}, {-1, 4}, {-1, 4}},
      {"both empty", {}, {}, {}},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool row : {false, true}) {
      const std::vector<double> u = merge(vec(c.a, row), vec(c.b, !row));
      // A NaN does not equal itself, so comparing the vectors with == would fail the rows that
      // expect one.
      EXPECT_TRUE(th::same_bits(u, c.want)) << th::show(u) << " want " << th::show(c.want);
    }
  }
}

TEST_F(Sorted, MergeShapes) {
  for (auto [m, n] : {std::pair{1, 0}, {0, 1}, {0, 3}, {5, 0}}) {
    SCOPED_TRACE(std::to_string(m) + "-by-" + std::to_string(n));
    EXPECT_EQ(merge(th::empty(m, n), th::row({1, 2})), (std::vector<double>{1, 2}));
    EXPECT_EQ(merge(th::column({1, 2}), th::empty(m, n)), (std::vector<double>{1, 2}));
    // The second empty has the dimensions swapped; the result must be 0-by-1 whatever shapes the
    // empties had.
    th::Array e1 = th::empty(m, n), e2 = th::empty(n, m);
    th::Result r = merge_->call({&e1, &e2});
    ASSERT_TRUE(r.clean()) << th::describe(r);
    EXPECT_EQ(r.out[0].rows(), 0u);
    EXPECT_EQ(r.out[0].cols(), 1u);
  }
  // A matrix would give its first max(m, n) values only: refused.
  th::Array ma = th::real(2, 3, {1, 4, 6, 9, 9, 9}), two = th::column({2});
  // The first argument is a valid vector, so the message has to name B.
  const th::Result r = merge_->call({&two, &ma});
  EXPECT_TRUE(r.raised("ordered_merge_c:badShape")) << th::describe(r);
  EXPECT_EQ(r.message, "ordered_merge_c: B must be a row or a column vector (the second sorted "
                       "vector); it is 2-by-3.");
  EXPECT_TRUE(merge_->call({&two, &two}, 2).raised("ordered_merge_c:tooManyOutputs"));
}

// Unions built by construction: distinct values far apart, each in a, in b or in both
// (b's copy within the tolerance, either side), with repeats in either vector. The
// result holds, per value, the pairs as a's value, then the copies left over.
TEST_F(Sorted, MergeMatchesConstructedUnion) {
  std::mt19937_64 rng(23);
  const double deltas[] = {0, 0.3e-10, -0.3e-10, 0.9e-10, -0.9e-10};
  for (int trial = 0; trial < 400; ++trial) {
    // The values reach about 1, 100 and 5000 and differ by at least about 1e-5, so copies of
    // different values cannot pair. Even near 5000 doubles are about 1e-12 apart, so a delta of
    // 0.9e-10 stays within the tolerance after rounding.
    const double scale = std::vector<double>{1e-5, 1e-3, 0.05}[trial % 3];
    std::vector<double> values;
    const int distinct = static_cast<int>(rng() % 50);
    for (int m = 0; m < distinct; ++m) values.push_back(scale * static_cast<double>(rng() % 100000));
    std::sort(values.begin(), values.end());
    // Unique drops only adjacent repeats, hence the sort before it. A value left in twice, once
    // for a and once for b, would be merged by the artifact but listed twice in want.
    values.erase(std::unique(values.begin(), values.end()), values.end());
    std::vector<double> a, b, want;
    for (double v : values) {
      const int ca = static_cast<int>(rng() % 3), cb = static_cast<int>(rng() % 3);
      std::vector<double> bs;
      for (int k = 0; k < cb; ++k) bs.push_back(v + deltas[rng() % std::size(deltas)]);
      // Sorting keeps b ascending and settles which copies pair: the lowest ones go first, so the
      // leftovers are the highest.
      std::sort(bs.begin(), bs.end());
      for (int k = 0; k < ca; ++k) a.push_back(v);
      b.insert(b.end(), bs.begin(), bs.end());
      // This loop and the next together push v once for each copy in a. With one copy in a and b
      // holding v - 0.3e-10 and v + 0.9e-10, want gets v for the pair and then v + 0.9e-10.
      for (int k = 0; k < std::min(ca, cb); ++k) want.push_back(v);
      for (int k = std::min(ca, cb); k < ca; ++k) want.push_back(v);
      for (int k = std::min(ca, cb); k < cb; ++k) want.push_back(bs[k]);
    }
    SCOPED_TRACE("a " + th::show(a) + "\nb " + th::show(b));
    const std::vector<double> u = merge(vec(a, trial % 2), vec(b, trial % 3 == 1));
    ASSERT_TRUE(th::same_bits(u, want)) << th::show(u) << " want " << th::show(want);
  }
}

// Arbitrary shapes and values, sorted or not, NaN and infinities included: every call
// returns cleanly with columns of the defined lengths, or refuses a matrix; none faults.
TEST_F(Sorted, HostileArgumentsNeverFault) {
  std::mt19937_64 rng(99);
  const double values[] = {0, 1, -1, 1 + 0.5e-10, 1 - 0.5e-10, 1e-10, 2, inf, -inf, nan};
  auto array = [&](int& length) {
    const int m = static_cast<int>(rng() % 7), n = static_cast<int>(rng() % 4);
    std::vector<double> v(static_cast<std::size_t>(m * n));
    for (double& x : v) x = values[rng() % std::size(values)];
    if (rng() % 2) std::sort(v.begin(), v.end());
    // A zero dimension makes the length 0; the larger dimension alone would give 3 for a 0-by-3
    // array.
    length = m * n == 0 ? 0 : std::max(m, n);
    return v.empty() ? th::empty(m, n) : th::real(m, n, v);
  };
  for (int trial = 0; trial < 3000; ++trial) {
    int la = 0, lb = 0;
    const th::Array a = array(la), b = array(lb);
    // One matrix on either side is enough for both functions to refuse the call.
    const bool matrix = (a.rows() > 1 && a.cols() > 1) || (b.rows() > 1 && b.cols() > 1);
    if (matrix) {
      EXPECT_TRUE(find_->call({&a, &b}, 2).raised("ordered_find_c:badShape"));
      EXPECT_TRUE(merge_->call({&a, &b}).raised("ordered_merge_c:badShape"));
      continue;
    }
    const th::Result f = find_->call({&a, &b}, 2);
    ASSERT_TRUE(f.clean()) << th::describe(f);
    EXPECT_EQ(f.out[0].rows(), static_cast<std::size_t>(la));
    EXPECT_EQ(f.out[1].rows(), static_cast<std::size_t>(la));
    const th::Result u = merge_->call({&a, &b});
    ASSERT_TRUE(u.clean()) << th::describe(u);
    // Each pair removes one element from the total, and there can be at most min(la, lb) pairs.
    // Lengths 4 and 3 therefore give between 4 and 7 rows.
    EXPECT_LE(u.out[0].rows(), static_cast<std::size_t>(la + lb));
    EXPECT_GE(u.out[0].rows(), static_cast<std::size_t>(std::max(la, lb)));
    EXPECT_EQ(u.out[0].cols(), 1u);
  }
}

TEST_F(Sorted, ArgumentErrors) {
  // All four arguments are row or column vectors, so a shape error cannot stand in for the
  // expected reason.
  const th::Array a = th::row({1, 2}), i32 = th::of_class(th::Int32, 1, 2);
  const th::Array sp = th::sparse(2, 1, 1), chr = th::of_class(th::Char, 1, 2);
  struct Case {
    // The case holds plain pointers to the arrays declared above, which outlive the loop.
    const th::Mex* m;
    std::vector<const th::Array*> args;
    std::string reason;
  };
  for (const th::Mex* m : {find_, merge_}) {
    const std::vector<Case> cases = {
        {m, {&a}, "notEnoughInputs"},       {m, {}, "notEnoughInputs"},
        {m, {&a, &i32}, "notDouble"},       {m, {&chr, &a}, "notDouble"},
        {m, {&a, &sp}, "sparseInput"},
    };
    for (const Case& c : cases) {
      std::vector<const mxArray*> handles;
      for (const th::Array* x : c.args) handles.push_back(x->get());
      // Each function is asked for a number of outputs it accepts, so that tooManyOutputs does not
      // hide the argument error.
      const th::Result r = m->call(handles, m == find_ ? 2 : 1);
      EXPECT_TRUE(r.raised(m->name() + ":" + c.reason)) << th::describe(r);
      // With a start position of 0, rfind can match only at the beginning, so this tests that the
      // message starts with the function's name.
      EXPECT_EQ(r.message.rfind(m->name() + ": ", 0), 0u) << r.message;
      EXPECT_TRUE(r.args_intact);
    }
  }
}

}  // namespace
