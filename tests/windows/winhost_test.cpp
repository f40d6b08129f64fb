// The Windows test host under Wine: the error call never returns into the gateway, faults
// are trapped and located, leaks are counted, and none of it wears the host out over many
// calls. Driven through the faulty gateway, one mode per fault.
#include <cmath>
#include <cstdio>
#include <string>

#include "testhost/harness.h"

namespace {

enum class Want { clean, error, fault, leaked_block, leaked_array };

struct Mode {
  int mode;
  Want want;
  const char* what;
};

const Mode modes[] = {
    {0, Want::clean, "well behaved"},
    {1, Want::fault, "reads one past a 1-by-1 argument"},
    {2, Want::fault, "writes an argument"},
    {3, Want::leaked_block, "keeps scratch"},
    {4, Want::fault, "fills an output slot that was not offered"},
    {5, Want::leaked_array, "makes an array and drops it"},
    {6, Want::fault, "reads an argument that was not passed"},
    {7, Want::error, "raises an error after creating an output"},
    {8, Want::fault, "reads the data of an empty argument"},
};

int failures = 0;

void expect(bool ok, const std::string& what, const th::Result& r) {
  if (ok) return;
  ++failures;
  std::printf("FAIL %s: %s\n", what.c_str(), th::describe(r).c_str());
}

th::Result call(const th::Mex& m, int mode) {
  th::Array a = th::scalar(mode);
  th::Array e = th::empty(0, 0);
  return m.call({&a, &e}, 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: winhost_test FAULTY_GATEWAY\n");
    return 2;
  }
  const th::Mex m(argv[1]);
  const std::size_t live = th_live_arrays();
  for (const Mode& md : modes) {
    const th::Result r = call(m, md.mode);
    const std::string what = "mode " + std::to_string(md.mode) + " (" + md.what + ")";
    switch (md.want) {
      case Want::clean:
        expect(r.clean() && r.out[0] && r.out[0].rows() == 2, what, r);
        break;
      case Want::error:
        expect(r.raised("faulty:seven") && r.message == "faulty: mode 7." && !r.out[0] &&
                   r.leaked_arrays == 0,
               what, r);
        break;
      case Want::fault:
        expect(!r.ok && !r.fault.empty(), what, r);
        break;
      case Want::leaked_block:
        expect(r.ok && r.leaked_blocks == 1, what, r);
        break;
      case Want::leaked_array:
        expect(r.ok && r.leaked_arrays == 1, what, r);
        break;
    }
    std::printf("mode %d: %s\n", md.mode, th::describe(r).c_str());
  }

  // Scratch arrives as signalling NaNs, not zeros.
  {
    const th::Result r = call(m, 9);
    bool all_nan = r.ok && r.out[0] && r.out[0].numel() == 8;
    if (all_nan)
      for (double v : r.out[0].re()) all_nan = all_nan && std::isnan(v);
    expect(all_nan, "mode 9 (scratch is garbage)", r);
  }

  // Errors and faults, each on a thread the host ends, many times over: the host keeps
  // working and holds no more arrays than before.
  for (int i = 0; i < 300; ++i) {
    const th::Result r = call(m, i % 2 == 0 ? 7 : 1);
    if (r.ok) {
      expect(false, "repeated error or fault " + std::to_string(i), r);
      break;
    }
  }
  {
    const th::Result after = call(m, 0);
    expect(after.clean(), "a clean call after many errors", after);
  }
  if (th_live_arrays() != live) {
    ++failures;
    std::printf("FAIL arrays left alive: %zu, want %zu\n", th_live_arrays(), live);
  }
  std::printf("%s\n", failures == 0 ? "all modes behave" : "FAILED");
  return failures == 0 ? 0 : 1;
}
