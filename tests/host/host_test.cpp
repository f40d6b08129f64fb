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

// The layer gives back its scratch before raising, since a host that ends the call on an
// error jumps past the Call's destructor; the host's own error call shows the host
// would otherwise be left holding them.
TEST(HostLayer, GivesBackScratchOnEveryPath) {
  const th::Mex m(CALL_GATEWAY);
  const th::Array row = th::row({1, 2}), col = th::column({1, 2});
  const th::Array zero = th::scalar(0);
  const th::Result ok = m.call({&zero, &row}, 1);
  EXPECT_TRUE(ok.clean()) << th::describe(ok);
  struct Case {
    int mode;
    const th::Array* x;
    const char* id;
    const char* message;
  } cases[] = {
      {1, &row, "call_gateway:held", "call_gateway: failed after 3 blocks."},
      {2, &row, "call_gateway:tooShort", "call_gateway: X must have at least 5 elements; it is 1-by-2."},
      {3, &col, "call_gateway:badShape", "call_gateway: X must be a row; it is 2-by-1."},
  };
  for (const Case& c : cases) {
    const th::Array mode = th::scalar(c.mode);
    const th::Result r = m.call({&mode, c.x}, 1);
    EXPECT_TRUE(r.raised(c.id)) << c.mode << ": " << th::describe(r);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.held_blocks, 0) << c.mode;
  }
  const th::Array direct = th::scalar(4);
  const th::Result d = m.call({&direct, &row}, 1);
  EXPECT_TRUE(d.raised("call_gateway:direct")) << th::describe(d);
  EXPECT_EQ(d.held_blocks, 3);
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
