// The test host catches each kind of fault at once, and every deliverable answers
// mexVersion as a Linux host expects.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>

#include "testhost/harness.h"

namespace {

th::Result run_mode(const th::Mex& m, int mode, int nlhs = 1) {
  th::Array a = th::scalar(mode), e = th::empty(0, 0);
  return m.call({&a, &e}, nlhs);
}

TEST(TestHost, CatchesEachFault) {
  const th::Mex m(FAULTY_GATEWAY);
  EXPECT_TRUE(run_mode(m, 0).clean());
  EXPECT_NE(run_mode(m, 1).fault, "") << "read past an argument";
  EXPECT_NE(run_mode(m, 2).fault, "") << "write to an argument";
  EXPECT_EQ(run_mode(m, 3).leaked_blocks, 1);
  for (int nlhs : {0, 1, 2}) EXPECT_NE(run_mode(m, 4, nlhs).fault, "") << "slot past max(nlhs,1)";
  EXPECT_EQ(run_mode(m, 5).leaked_arrays, 1);
  EXPECT_NE(run_mode(m, 6).fault, "") << "argument not passed";
  const th::Result seven = run_mode(m, 7);
  EXPECT_TRUE(seven.raised("faulty:seven"));
  EXPECT_EQ(seven.message, "faulty: mode 7.");
  EXPECT_EQ(seven.leaked_arrays, 0) << "the host frees outputs of a failed call";
  EXPECT_NE(run_mode(m, 8).fault, "") << "empty arrays have no data";
  {
    const th::Result nine = run_mode(m, 9);
    ASSERT_TRUE(nine.clean());
    for (double v : nine.out[0].re()) EXPECT_TRUE(std::isnan(v));
  }
  EXPECT_EQ(th_live_arrays(), 0u) << "every array made by a call is handed back or freed";
}

TEST(Deliverables, AnswerMexVersion) {
  for (const char* name : {DELIVERABLES}) {
    const std::string path = th::mex_dir() + "/" + name + ".mexa64";
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    auto version = reinterpret_cast<const char* (*)()>(dlsym(h, "mexVersion"));
    ASSERT_NE(version, nullptr) << name;
    EXPECT_STREQ(version(), "MATLAB R14 native") << name;
    dlclose(h);
  }
}

}  // namespace
