// Every argument shape up to 5-by-5 (empty ones included) through preceding_index_c,
// running_peak_c, active_bounds_c, rank_positions and density_tidy_c: no read outside an
// argument (the test host fences each one), no write to one, no leak, the defined result
// shape; a vector read whole whichever way round, and a matrix (both dimensions above 1)
// refused by every function but running_peak_c, naming the argument.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "testhost/harness.h"

namespace {

using Vec = std::vector<double>;
using Shape = std::pair<std::size_t, std::size_t>;

const std::vector<Shape> shapes = {{0, 0}, {0, 1}, {1, 0}, {0, 5}, {5, 0}, {1, 1}, {1, 2},
                                   {2, 1}, {1, 5}, {5, 1}, {2, 2}, {2, 5}, {5, 2}, {5, 5}};

std::size_t length(Shape s) { return s.first * s.second == 0 ? 0 : std::max(s.first, s.second); }

// Sorted values, with a NaN now and then, so every search path is walked.
Vec values(std::mt19937_64& rng, std::size_t k) {
  std::uniform_int_distribution<int> v(-4, 12);
  Vec out(k);
  for (double& d : out) d = v(rng) / 2.0;
  std::sort(out.begin(), out.end());
  if (k > 2 && v(rng) > 10) out[k / 2] = std::nan("");
  return out;
}

std::string shape_text(Shape s) { return std::to_string(s.first) + "x" + std::to_string(s.second); }

bool is_matrix(Shape s) { return s.first > 1 && s.second > 1; }

// The call refuses the argument `name` of the given shape as not a vector.
void expect_refused(const th::Mex& m, std::initializer_list<const th::Array*> args, int nlhs,
                    const std::string& name, Shape s, const std::string& what) {
  const th::Result r = m.call(args, nlhs);
  EXPECT_TRUE(r.raised(m.name() + ":badShape")) << m.name() << " " << what << ": " << th::describe(r);
  EXPECT_EQ(r.message.rfind(m.name() + ": " + name + " must be a row or a column vector", 0), 0u)
      << r.message;
  EXPECT_NE(r.message.find("it is " + std::to_string(s.first) + "-by-" +
                           std::to_string(s.second) + "."),
            std::string::npos)
      << r.message;
  EXPECT_TRUE(r.args_intact) << what;
  EXPECT_EQ(r.leaked_blocks, 0) << what;
}

th::Result call_clean(const th::Mex& m, std::initializer_list<const th::Array*> args, int nlhs,
                      const std::string& what) {
  th::Result r = m.call(args, nlhs);
  EXPECT_TRUE(r.clean()) << m.name() << " " << what << ": " << th::describe(r);
  return r;
}

void expect_shape(const th::Result& r, std::size_t slot, std::size_t rows, std::size_t cols,
                  const std::string& what) {
  ASSERT_TRUE(r.ok) << what;
  ASSERT_GT(r.out.size(), slot) << what;
  EXPECT_EQ(r.out[slot].cls(), th::Double) << what;
  EXPECT_FALSE(r.out[slot].is_complex()) << what;
  EXPECT_EQ(r.out[slot].rows(), rows) << what;
  EXPECT_EQ(r.out[slot].cols(), cols) << what;
}

TEST(UtilityShapes, EveryShapeIsSafeAndReadAsItsVector) {
  const th::Mex preceding("preceding_index_c"), peak("running_peak_c"),
      bounds("active_bounds_c"), ranks("rank_positions"), tidy("density_tidy_c");
  std::mt19937_64 rng(3);
  const th::Array lo = th::scalar(0.5), hi = th::scalar(3), step = th::scalar(0.25);
  for (Shape sa : shapes) {
    const Vec va = values(rng, sa.first * sa.second);
    const th::Array a = th::real(sa.first, sa.second, va);
    const std::size_t na = length(sa);
    // The same argument as a column of its first max(m, n) elements.
    const th::Array a_col = th::column(Vec(va.begin(), va.begin() + na));
    const std::string wa = shape_text(sa);

    {
      const th::Result r = call_clean(peak, {&a}, 1, wa);
      expect_shape(r, 0, sa.first, sa.second, "running_peak_c " + wa);
    }
    if (is_matrix(sa)) {
      expect_refused(bounds, {&a, &lo, &hi}, 2, "X", sa, wa);
      expect_refused(tidy, {&a, &step}, 1, "DENSITY", sa, wa);
    } else {
      const th::Result r = call_clean(bounds, {&a, &lo, &hi}, 2, wa);
      const th::Result v = call_clean(bounds, {&a_col, &lo, &hi}, 2, wa);
      expect_shape(r, 0, 1, 1, "active_bounds_c " + wa);
      expect_shape(r, 1, 1, 1, "active_bounds_c " + wa);
      if (r.ok && v.ok) {
        EXPECT_TRUE(th::same_bits(r.out[0].re(), v.out[0].re())) << wa;
        EXPECT_TRUE(th::same_bits(r.out[1].re(), v.out[1].re())) << wa;
      }
      const th::Result t = call_clean(tidy, {&a, &step}, 1, wa);
      expect_shape(t, 0, sa.first, sa.second, "density_tidy_c " + wa);
      const th::Result tv = call_clean(tidy, {&a_col, &step}, 1, wa);
      if (t.ok && tv.ok) {
        EXPECT_TRUE(th::same_bits(t.out[0].re(), tv.out[0].re())) << wa;
      }
    }
    for (Shape sb : shapes) {
      const Vec vb = values(rng, sb.first * sb.second);
      const th::Array b = th::real(sb.first, sb.second, vb);
      const std::size_t nb = length(sb);
      const th::Array b_col = th::column(Vec(vb.begin(), vb.begin() + nb));
      const std::string w = wa + " with " + shape_text(sb);
      for (const th::Mex* m : {&preceding, &ranks}) {
        if (is_matrix(sa) || is_matrix(sb)) {
          // The first argument is checked first.
          const bool first = is_matrix(sa);
          expect_refused(*m, {&a, &b}, 1,
                         first ? (m == &preceding ? "REF" : "SAMPLE") : "QUERIES",
                         first ? sa : sb, w);
          continue;
        }
        const th::Result r = call_clean(*m, {&a, &b}, 1, w);
        expect_shape(r, 0, nb, 1, m->name() + " " + w);
        const th::Result v = call_clean(*m, {&a_col, &b_col}, 1, w);
        if (r.ok && v.ok) {
          EXPECT_TRUE(th::same_bits(r.out[0].re(), v.out[0].re())) << w;
        }
      }
    }
  }
}

}  // namespace
