// Stand-in libmex.dll: the error call, and the test side's trapped invocation of a gateway.
//
// Each call runs on a thread of its own. mexErrMsgIdAndTxt records the error and ends that
// thread, so it never returns into the gateway; a memory fault or a trap on that thread
// does the same through a vectored exception handler. The frames left behind hold nothing
// the test host does not track: arrays and scratch are reclaimed by th_call_end, as a host
// does after an error. Both widths behave alike, with no dependence on how setjmp unwinds.
#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "testhost/testhost.h"

#define TH_API extern "C" __declspec(dllexport)

namespace {

enum : DWORD { returned = 0, raised_error = 1, faulted = 2 };

DWORD call_thread = 0;
th_outcome* current = nullptr;

// The x87 control word is host state a gateway may change only for the length of the
// call. TH_X87_CW sets the call thread's word (a host running at 53-bit precision, say);
// the word must be the same again when the call returns or raises an error.
std::uint16_t call_cw = 0;
bool forced_cw = false;
std::uint16_t forced = 0;

std::uint16_t get_cw() {
  std::uint16_t cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

bool cw_changed() {
  if (get_cw() == call_cw) return false;
  std::snprintf(current->fault, sizeof current->fault,
                "the call left the x87 control word at %04x, it was %04x", get_cw(), call_cw);
  return true;
}

struct Job {
  th_entry entry;
  int nlhs;
  mxArray** plhs;
  int nrhs;
  const mxArray** prhs;
};

DWORD WINAPI run(void* p) {
  const Job* job = static_cast<const Job*>(p);
  if (forced_cw) __asm__ volatile("fldcw %0" : : "m"(forced));
  call_cw = get_cw();
  job->entry(job->nlhs, job->plhs, job->nrhs, job->prhs);
  return cw_changed() ? faulted : returned;
}

const char* exception_name(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
      return "access violation";
    case EXCEPTION_STACK_OVERFLOW:
      return "stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
      return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION:
      return "privileged instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      return "integer division by zero";
    case EXCEPTION_INT_OVERFLOW:
      return "integer overflow";
    case EXCEPTION_IN_PAGE_ERROR:
      return "in-page error";
    case EXCEPTION_DATATYPE_MISALIGNMENT:
      return "misaligned access";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
      return "array bounds exceeded";
    default:
      return nullptr;
  }
}

LONG CALLBACK on_exception(EXCEPTION_POINTERS* e) {
  const DWORD code = e->ExceptionRecord->ExceptionCode;
  const char* what = exception_name(code);
  if (what == nullptr || current == nullptr || GetCurrentThreadId() != call_thread)
    return EXCEPTION_CONTINUE_SEARCH;
  if (code == EXCEPTION_ACCESS_VIOLATION && e->ExceptionRecord->NumberParameters >= 2) {
    const ULONG_PTR kind = e->ExceptionRecord->ExceptionInformation[0];
    const void* addr = reinterpret_cast<const void*>(e->ExceptionRecord->ExceptionInformation[1]);
    char where[400];
    if (!th_locate(addr, where, sizeof where))
      std::snprintf(where, sizeof where, "no array nearby");
    std::snprintf(current->fault, sizeof current->fault, "%s (%s) at address %p (%s)", what,
                  kind == 1   ? "write"
                  : kind == 8 ? "execute"
                              : "read",
                  addr, where);
  } else {
    std::snprintf(current->fault, sizeof current->fault, "%s at %p", what,
                  e->ExceptionRecord->ExceptionAddress);
  }
  ExitThread(faulted);
}

}  // namespace

TH_API void mexErrMsgIdAndTxt(const char* id, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  th_record_error(GetCurrentThreadId() == call_thread ? current : nullptr, id, fmt, ap);
  va_end(ap);
  ExitThread(cw_changed() ? faulted : raised_error);
}

TH_API void th_invoke(th_entry entry, int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs,
                      th_outcome* outcome) {
  static PVOID handler = AddVectoredExceptionHandler(1, on_exception);
  (void)handler;
  if (const char* cw = std::getenv("TH_X87_CW"); cw != nullptr && *cw != '\0') {
    forced_cw = true;
    forced = static_cast<std::uint16_t>(std::strtoul(cw, nullptr, 16));
  }
  std::memset(outcome, 0, sizeof *outcome);
  Job job{entry, nlhs, plhs, nrhs, prhs};
  current = outcome;
  th_call_begin();
  // Started suspended so the handlers know the thread before it runs a single instruction.
  DWORD tid = 0;
  HANDLE thread = CreateThread(nullptr, 8u << 20, run, &job,
                               CREATE_SUSPENDED | STACK_SIZE_PARAM_IS_A_RESERVATION, &tid);
  if (thread == nullptr) {
    std::fprintf(stderr, "test host: cannot start a call thread (error %lu)\n", GetLastError());
    std::abort();
  }
  call_thread = tid;
  ResumeThread(thread);
  WaitForSingleObject(thread, INFINITE);
  DWORD code = faulted;
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  call_thread = 0;
  if (code > faulted) {
    std::snprintf(outcome->fault, sizeof outcome->fault, "call thread ended with code %lu", code);
    code = faulted;
  }
  const int slots = nlhs > 1 ? nlhs : 1;
  outcome->status = static_cast<int>(code);
  th_call_end(code != returned, plhs, slots, &outcome->leaked_arrays, &outcome->leaked_blocks,
              &outcome->held_blocks);
  if (code != returned)
    for (int i = 0; i < slots; ++i) plhs[i] = nullptr;
  current = nullptr;
}
