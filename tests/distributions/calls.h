// Calling the distribution deliverables through the test host, and a table runner for
// argument errors.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "testhost/harness.h"

namespace dist_test {

// A successful call: returned, nothing leaked, arguments untouched.
inline std::vector<double> run(const th::Mex& m, const std::vector<const th::Array*>& args) {
  std::vector<const mxArray*> raw;
  for (const th::Array* a : args) raw.push_back(a->get());
  const th::Result r = m.call(raw, 1);
  EXPECT_TRUE(r.clean()) << m.name() << ": " << th::describe(r);
  if (!r.ok || r.out.empty() || !r.out[0]) return {};
  return r.out[0].re();
}

struct ErrorCase {
  const char* what;
  std::vector<const th::Array*> args;
  const char* reason;
};

inline void expect_errors(const th::Mex& m, const std::vector<ErrorCase>& cases) {
  for (const ErrorCase& c : cases) {
    std::vector<const mxArray*> raw;
    for (const th::Array* a : c.args) raw.push_back(a->get());
    const th::Result r = m.call(raw, 1);
    EXPECT_TRUE(r.raised(m.name() + ":" + c.reason)) << c.what << ": " << th::describe(r);
    EXPECT_TRUE(r.args_intact) << c.what;
    EXPECT_EQ(r.leaked_blocks, 0) << c.what;
    EXPECT_EQ(r.message.rfind(m.name() + ": ", 0), 0u) << c.what << ": " << r.message;
  }
}

// th::same_values (bit for bit, any NaN matching any NaN), telling the first difference.
inline ::testing::AssertionResult same(const std::vector<double>& got,
                                       const std::vector<double>& want) {
  const std::string diff = th::value_difference(got, want);
  if (diff.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got ~ want: " << diff;
}

inline double eps() { return 0x1p-52; }

}  // namespace dist_test
