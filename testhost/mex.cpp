// Stand-in libmex: the error call, and the test side's trapped invocation of a gateway.
#include <setjmp.h>
#include <signal.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "testhost/testhost.h"

#define TH_API extern "C" __attribute__((visibility("default")))

namespace {

// Jump target and outcome of the innermost running call, both null outside th_invoke.
sigjmp_buf* active = nullptr;
th_outcome* current = nullptr;

void on_fault(int sig, siginfo_t* info, void*) {
  // With no call to return to, restore the default action and raise the signal again, so the
  // process ends as it would without this handler.
  if (active == nullptr || current == nullptr) {
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  char where[400];
  if (!th_locate(info->si_addr, where, sizeof where))
    std::snprintf(where, sizeof where, "no array nearby");
  std::snprintf(current->fault, sizeof current->fault, "%s at address %p (%s)",
                sig == SIGSEGV ? "SIGSEGV" : "SIGBUS", info->si_addr, where);
  siglongjmp(*active, 2);
}

}  // namespace

TH_API void mexErrMsgIdAndTxt(const char* id, const char* fmt, ...);

namespace {
// Passing the text through "%s" keeps percent signs in it from being read as conversions.
void raise_for_host(const char* id, const char* message) { mexErrMsgIdAndTxt(id, "%s", message); }
}  // namespace

TH_API void mexErrMsgIdAndTxt(const char* id, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  th_record_error(active != nullptr ? current : nullptr, id, fmt, ap);
  va_end(ap);
  siglongjmp(*active, 1);
}

TH_API void th_invoke(th_entry entry, int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs,
                      th_outcome* outcome) {
  std::memset(outcome, 0, sizeof *outcome);
  struct sigaction sa {}, old_segv{}, old_bus{};
  sa.sa_sigaction = on_fault;
  // SA_SIGINFO supplies the fault address that on_fault reports.
  sa.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGSEGV, &sa, &old_segv);
  sigaction(SIGBUS, &sa, &old_bus);

  sigjmp_buf env;
  // Saved and put back at the end, so a nested th_invoke returns control to the outer call's
  // target.
  sigjmp_buf* outer = active;
  th_outcome* outer_outcome = current;
  active = &env;
  current = outcome;
  th_set_error_hook(raise_for_host);
  th_call_begin();
  const int slots = nlhs > 1 ? nlhs : 1;
  // Gives 0 at first, then 1 after a raised error or 2 after a fault. The nonzero second argument
  // saves the signal mask, which the jump restores.
  const int status = sigsetjmp(env, 1);
  if (status == 0) entry(nlhs, plhs, nrhs, prhs);
  outcome->status = status;
  // Must run before the slots are nulled, since it receives plhs.
  th_call_end(status != 0, plhs, slots, &outcome->leaked_arrays, &outcome->leaked_blocks,
              &outcome->held_blocks);
  if (status != 0)
    for (int i = 0; i < slots; ++i) plhs[i] = nullptr;
  active = outer;
  current = outer_outcome;
  sigaction(SIGSEGV, &old_segv, nullptr);
  sigaction(SIGBUS, &old_bus, nullptr);
}
