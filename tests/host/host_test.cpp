// The test host catches each kind of fault at once, and every deliverable answers
// mexVersion as a Linux host expects.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/resource.h>

#include <cmath>
#include <fstream>
#include <string>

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

// This process's address space now, in bytes (VmSize).
std::uint64_t address_space() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmSize:") {
      std::uint64_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
  }
  return 0;
}

// The host ends a call itself when it has no memory for an array; the layer asks the
// system first and raises the documented identifiers: tooLarge for a result, outOfMemory
// for scratch. The process's address space is capped 256 MiB above its use for the
// calls (RLIMIT_AS, as `ulimit -v` does), then given back.
TEST(HostLayer, NoRoomGivesTheDocumentedIdentifiers) {
  const th::Mex m("grid_poly3_c2");
  const th::Array h = th::scalar(1e-9), breaks = th::row({0, 1}), coefs = th::row({0, 0, 0, 1});
  const th::Array huge = th::scalar(2147483647), big = th::scalar(25e6);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
  const std::uint64_t now = address_space();
  ASSERT_GT(now, 0u);
  rlimit capped = old;
  capped.rlim_cur = static_cast<rlim_t>(now + (256u << 20));
  ASSERT_EQ(setrlimit(RLIMIT_AS, &capped), 0);
  const th::Result result = m.call({&h, &huge, &breaks, &coefs}, 1);
  // 200 MB of result fit; the 100 MB of bin indices on top of it do not.
  const th::Result scratch = m.call({&h, &big, &breaks, &coefs}, 1);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &old), 0);
  EXPECT_TRUE(result.raised("grid_poly3_c2:tooLarge")) << th::describe(result);
  EXPECT_EQ(result.message, "grid_poly3_c2: the result would be 1-by-2147483647 "
                            "(17179869176 bytes), more than the host can give.");
  EXPECT_TRUE(scratch.raised("grid_poly3_c2:outOfMemory")) << th::describe(scratch);
  EXPECT_EQ(scratch.message, "grid_poly3_c2: out of memory for 100000000 bytes of scratch.");
  EXPECT_EQ(scratch.held_blocks, 0);
  // With the room back, the same call runs.
  const th::Result fits = m.call({&h, &big, &breaks, &coefs}, 1);
  EXPECT_TRUE(fits.clean()) << th::describe(fits);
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
