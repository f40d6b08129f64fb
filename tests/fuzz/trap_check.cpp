// Under the sanitizers the test host must still catch what they cannot see: a read past
// an argument into its guard page, a write to read-only argument data, a read of an
// argument that was not passed. The faulty gateway commits each one, instrumented like
// a deliverable; every call must come back as a memory fault, and the sanitizer must not
// take the process down first.
#include <cstdio>

#include "testhost/harness.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const th::Mex m(argv[1]);
  int failures = 0;
  for (int round = 0; round < 2; ++round) {
    for (int mode : {1, 2, 6, 0}) {
      th::Array a = th::scalar(mode), e = th::empty(0, 0);
      const th::Result r = m.call({&a, &e}, 1);
      const bool want_fault = mode != 0;
      const bool ok = want_fault ? !r.fault.empty() : r.clean();
      std::printf("mode %d: %s%s\n", mode, th::describe(r).c_str(), ok ? "" : "  <-- wrong");
      failures += ok ? 0 : 1;
    }
  }
  return failures == 0 ? 0 : 1;
}
