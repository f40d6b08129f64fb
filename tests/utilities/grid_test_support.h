// What the tests of grid_poly3_c2 (tests/utilities) and of gridded_cf_c (tests/transforms)
// share: the plain curve reference (every break searched for each point, Horner's scheme
// written out; nothing of the kernels is used), hostile arguments, coefficient shapes
// that must be refused, and the checks run on error cases.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "testhost/harness.h"

namespace grid_ref {

// The tolerance a break is lowered by before the strict comparison with a grid point.
constexpr double tol = 3e-11;

// Grid point j as the functions form it: one rounded product.
inline double point(int j, double h) { return static_cast<double>(j) * h; }

// Piece of a point, by search over every interior break: the last interior break less the
// tolerance below the point, else piece 0 (below b_1, and below b_0 by extrapolation);
// beyond the last break this is the last piece.
inline int plain_piece(double x, const std::vector<double>& breaks) {
  int k = 0;
  for (std::size_t m = 1; m + 1 < breaks.size(); ++m)
    if (breaks[m] - tol < x) k = static_cast<int>(m);
  return k;
}

// Curve values by a plain search and Horner's scheme written out.
inline std::vector<double> plain_curve(double h, int count, const std::vector<double>& breaks,
                                       const std::vector<double>& coefs) {
  const std::size_t pieces = breaks.size() - 1;
  std::vector<double> v;
  for (int j = 0; j < count; ++j) {
    const double x = point(j, h);
    const int k = plain_piece(x, breaks);
    const double d = x - breaks[k];
    const double* a = &coefs[k];
    v.push_back(((a[0] * d + a[pieces]) * d + a[2 * pieces]) * d + a[3 * pieces]);
  }
  return v;
}

// Arguments for the hostile-argument tests of the grid functions: steps, counts and
// arrays of arbitrary shape and values (sorted or not) drawn from the edge values.
struct Hostile {
  explicit Hostile(std::mt19937_64& r) : rng(r) {}
  double step() { return pick({1, -1, 0, 0.25, nan, inf, -inf, 1e-300, 1e300, -1e22}); }
  double count() { return pick({-1, 0, 1, 3, 2.5, 17, nan, inf, 1e10, -1e10}); }
  th::Array array(int max_dim) {
    const int m = static_cast<int>(rng() % (max_dim + 1)), n = static_cast<int>(rng() % 3);
    std::vector<double> v(static_cast<std::size_t>(m * n));
    for (double& x : v)
      x = pick({0, 1, -1, 0.5, 3e-11, -3e-11, 1e20, -1e20, -1e21, inf, -inf, nan, 7});
    if (rng() % 2) std::sort(v.begin(), v.end());
    return v.empty() ? th::empty(m, n) : th::real(m, n, v);
  }

 private:
  static constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  static constexpr double inf = std::numeric_limits<double>::infinity();
  double pick(std::initializer_list<double> from) {
    return from.begin()[rng() % from.size()];
  }
  std::mt19937_64& rng;
};

// Coefficient arrays a curve of 3 breaks must refuse, given its 8 values `flat`: the
// transposed matrix, one with a row to spare, a vector with values to spare, a 3-by-4.
inline std::vector<th::Array> bad_coefficient_shapes(const std::vector<double>& flat) {
  std::vector<double> longer = flat;
  longer.push_back(100);
  longer.push_back(200);
  std::vector<th::Array> bad;
  bad.push_back(th::real(4, 2, flat));
  bad.push_back(th::real(5, 2, longer));
  bad.push_back(th::column(longer));
  bad.push_back(th::real(3, 4, std::vector<double>(12, 1)));
  return bad;
}

struct ErrorCase {
  const char* what;
  const th::Mex* m;
  std::vector<const th::Array*> args;
  const char* id;
};

// Each case raises its id, with the function's name leading the message, and leaves its
// arguments as they were.
inline void expect_errors(const std::vector<ErrorCase>& cases) {
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<const mxArray*> handles;
    for (const th::Array* a : c.args) handles.push_back(a->get());
    const th::Result r = c.m->call(handles);
    EXPECT_TRUE(r.raised(c.id)) << th::describe(r);
    EXPECT_TRUE(r.args_intact);
    EXPECT_EQ(r.message.rfind(c.m->name() + ": ", 0), 0u) << r.message;
  }
}

// A hostile call came back without a fault or a written argument, and either raised an
// error of its own or returned count points (none for count < 1) in one row or column.
inline void expect_clean_or_own_error(const th::Mex& m, const th::Result& r, double count,
                                      bool column) {
  ASSERT_TRUE(r.fault.empty()) << m.name() << ": " << th::describe(r);
  ASSERT_TRUE(r.args_intact) << m.name();
  if (!r.ok) {
    ASSERT_EQ(r.id.rfind(m.name() + ":", 0), 0u) << r.id;
    return;
  }
  ASSERT_TRUE(r.clean()) << m.name() << ": " << th::describe(r);
  const std::size_t points = count >= 1 ? static_cast<std::size_t>(count) : 0;
  const th::Array& o = r.out[0];
  EXPECT_EQ(o.numel(), points) << m.name();
  EXPECT_EQ(column ? o.cols() : o.rows(), 1u) << m.name();
}

}  // namespace grid_ref
