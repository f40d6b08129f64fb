// The parts of the host layer that every back end shares: the floating-point state a
// call takes and gives back, the worker count from the environment, and the check that
// the process has room for a large request.
#include "host/host.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace host {

#if defined(_WIN32) && (defined(__i386__) || defined(__x86_64__))
// The MinGW runtime's exp, log, sin and cos run on the x87 unit, so their last bits
// follow its precision control, which belongs to the host (53-bit on a Windows thread by
// default, 64-bit in a MinGW program). Each call runs them at 64-bit precision with
// rounding to nearest, whatever the host set, and hands the host's setting back.
FpState FpState::enter() {
  FpState s;
  __asm__ volatile("fnstcw %0" : "=m"(s.x87_control));
  const std::uint16_t ours = static_cast<std::uint16_t>((s.x87_control & ~0x0F00u) | 0x0300u);
  __asm__ volatile("fldcw %0" : : "m"(ours));
  return s;
}
void FpState::restore() const { __asm__ volatile("fldcw %0" : : "m"(x87_control)); }
#else
FpState FpState::enter() { return {}; }
void FpState::restore() const {}
#endif

unsigned thread_count() {
  // Windows: the process environment block, which the host's setenv changes; the C
  // runtime's copy of it would miss changes made after the runtime started.
#if defined(_WIN32)
  char buf[32];
  const DWORD len = GetEnvironmentVariableA("CIRJUMP_NUM_THREADS", buf, sizeof buf);
  if (len == 0 || len >= sizeof buf) return 1;
  const char* v = buf;
#else
  const char* v = std::getenv("CIRJUMP_NUM_THREADS");
  if (v == nullptr) return 1;
#endif
  while (*v == ' ' || *v == '\t') ++v;
  if (*v < '0' || *v > '9') return 1;
  unsigned long n = 0;
  for (; *v >= '0' && *v <= '9'; ++v) {
    // Anything past the workers' limit is the limit; the kernels cap it there too.
    if (n < 100000) n = n * 10 + static_cast<unsigned long>(*v - '0');
  }
  while (*v == ' ' || *v == '\t') ++v;
  if (*v != '\0') return 1;
  return static_cast<unsigned>(n);
}

namespace {

// Requests from this size on are checked with room_for before the host is asked: a
// smaller one fails only in a process that has run out of memory already, and the check
// costs two system calls.
constexpr std::uint64_t checked_from = 1u << 20;

}  // namespace

// Both MEX hosts end the call themselves when their allocator fails (Octave with no
// identifier), so the Call asks first: the system maps the bytes as the allocators' large
// blocks are mapped, commit charge and address-space limit included, and takes them
// straight back untouched.
bool room_for(std::uint64_t bytes) {
  if (bytes < checked_from) return true;
  if (bytes > SIZE_MAX) return false;
  const std::size_t len = static_cast<std::size_t>(bytes);
#if defined(_WIN32)
  void* p = VirtualAlloc(nullptr, len, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (p == nullptr) return false;
  VirtualFree(p, 0, MEM_RELEASE);
#else
  void* p = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  munmap(p, len);
#endif
  return true;
}

// Messages of every back end: the text formatted here, then ended the host's way
// (Call::raise and Call::shape_error, one per back end).
void Call::fail(const char* reason, const char* fmt, ...) const {
  char text[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  raise(reason, text);
}

void Call::fail_shape(const Arg& a, const char* reason, const char* fmt, ...) const {
  char need[320];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(need, sizeof need, fmt, ap);
  va_end(ap);
  shape_error(a, reason, need);
}

void Call::need_elements(const Arg& a, std::uint64_t n, const char* fmt, ...) const {
  // An argument a host refused to read (Arg::wrong_ndim) is refused here, in its place.
  if (a.numel >= n && !a.wrong_ndim) return;
  char need[320];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(need, sizeof need, fmt, ap);
  va_end(ap);
  shape_error(a, "tooShort", need);
}

}  // namespace host
