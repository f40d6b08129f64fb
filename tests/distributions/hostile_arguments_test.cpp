// Arbitrary shapes and values through the three distribution artifacts: every call
// either returns cleanly with the defined output shape or raises one of its own errors;
// none faults, leaks or writes an argument.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <set>
#include <string>

#include "testhost/harness.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

TEST(DistributionArtifacts, HostileArgumentsNeverFault) {
  const th::Mex factor("factor_default_pmf_c2"), sector("sector_default_pmf_c"),
      mixed("mixed_default_pmf3");
  std::mt19937_64 rng(2024);
  const double values[] = {0, 1, -1, 0.5, 2, 3, 0.1, 1.5, 1e300, -1e300, inf, -inf, nan, 1e-300};
  // Sector numbers: mostly whole and in range, now and then not.
  const std::vector<double> sectors = {1, 1, 1, 2, 2, 2, 3, 4, 0, 1.5, nan, -1, inf};
  // cols < 0: any column count up to max_cols; otherwise exactly cols.
  auto array = [&](int max_rows, int max_cols, bool sector_numbers = false, int cols = -1) {
    const int m = static_cast<int>(rng() % (max_rows + 1));
    const int n = cols >= 0 ? cols : static_cast<int>(rng() % (max_cols + 1));
    std::vector<double> v(static_cast<std::size_t>(m * n));
    for (double& x : v)
      x = sector_numbers ? sectors[rng() % (rng() % 4 ? 7 : sectors.size())]
                         : values[rng() % std::size(values)];
    if (rng() % 2) std::sort(v.begin(), v.end());
    return v.empty() ? th::empty(m, n) : th::real(m, n, v);
  };
  const std::set<std::string> reasons = {"notEnoughInputs", "tooShort", "emptyInput",
                                         "badSector", "unsortedSector", "badShape"};
  int returned[3] = {};
  for (int trial = 0; trial < 3000; ++trial) {
    const int which = trial % 3;
    // Per-name arguments mostly long enough, so the sweep reaches the kernels.
    // W, YA and BREAKS mostly rows, as they must be, now and then not.
    const bool rows_only = rng() % 4 != 0;
    const th::Array w = array(rows_only ? 1 : 2, 6);
    auto per_name = [&](bool sector_numbers = false) {
      if (rng() % 4 == 0) return array(6, 3, sector_numbers);
      std::vector<double> v(w.cols() + rng() % 2);
      for (double& e : v)
        e = sector_numbers ? sectors[rng() % 7] : values[rng() % std::size(values)];
      if (sector_numbers && rng() % 8) std::sort(v.begin(), v.end());
      return v.empty() ? th::empty(0, 1) : th::column(v);
    };
    const th::Array a = per_name(), s = per_name(true), c = per_name(),
                    x = rng() % 8 ? th::scalar(values[rng() % std::size(values)]) : array(2, 2),
                    ya = array(rows_only ? 1 : 2, 4), yb = array(4, 2), b = array(rows_only ? 1 : 2, 6);
    // DENS mostly with one column per interval of BREAKS.
    const th::Array d = rows_only && b.cols() > 1 ? array(7, 0, false, int(b.cols()) - 1)
                                                  : array(7, 6);
    const th::Mex& m = which == 0 ? factor : which == 1 ? sector : mixed;
    const th::Result r = which == 0   ? m.call({&a, &w, &x})
                         : which == 1 ? m.call({&a, &w, &x, &s, &c, &ya, &yb})
                                      : m.call({&a, &w, &b, &d});
    ASSERT_TRUE(r.fault.empty()) << m.name() << ": " << th::describe(r);
    ASSERT_TRUE(r.args_intact) << m.name();
    ASSERT_EQ(r.leaked_blocks, 0) << m.name();
    if (!r.ok) {
      ASSERT_EQ(r.id.rfind(m.name() + ":", 0), 0u) << r.id;
      EXPECT_EQ(reasons.count(r.id.substr(m.name().size() + 1)), 1u) << r.id;
      continue;
    }
    ++returned[which];
    ASSERT_TRUE(r.clean()) << m.name() << ": " << th::describe(r);
    const th::Array& o = r.out[0];
    EXPECT_EQ(o.numel(), w.cols() + 1) << m.name();
    EXPECT_EQ(which == 2 ? o.rows() : o.cols(), 1u) << m.name();
  }
  // The sweep reaches the kernels, not only the checks.
  for (int k = 0; k < 3; ++k) EXPECT_GT(returned[k], 100) << k;
}

}  // namespace
