#include "parallel/parallel.h"

#include <atomic>

#if defined(_WIN32)
#include <windows.h>
#include <process.h>
#else
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace par {

namespace {

// The scope of the current thread, and whether this thread is the one that installed it
// (the only one that may poll the host). Initial-exec on ELF: a few bytes of the static
// TLS reserve that the C library keeps for loaded modules, reached without the dynamic
// loader's __tls_get_addr, which would make every deliverable need ld-linux itself.
#if defined(__ELF__)
#define PAR_TLS __attribute__((tls_model("initial-exec")))
#else
#define PAR_TLS
#endif
thread_local Stop* current_stop PAR_TLS = nullptr;
thread_local bool polls PAR_TLS = false;

// The control state a worker copies from the calling thread. A new Windows thread starts
// with the x87 unit at 53-bit precision, where the MinGW math library (which runs on the
// x87 unit) would round differently; copying the SSE state as well keeps any rounding
// mode or flush-to-zero setting of the host's thread.
struct FpControl {
  std::uint16_t x87 = 0;
  std::uint32_t mxcsr = 0;
#if defined(__i386__) || defined(__x86_64__)
  static FpControl of_this_thread() {
    FpControl c;
    __asm__ volatile("fnstcw %0" : "=m"(c.x87));
    __asm__ volatile("stmxcsr %0" : "=m"(c.mxcsr));
    return c;
  }
  void apply() const {
    __asm__ volatile("fldcw %0" : : "m"(x87));
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
  }
#else
  static FpControl of_this_thread() { return {}; }
  void apply() const {}
#endif
};

struct Shared {
  std::atomic<std::size_t> next{0};
  std::size_t units;
  std::size_t chunk;
  RangeFn fn;
  void* context;
  FpControl fp;
  Stop* stop;
};

struct Worker {
  Shared* shared;
  unsigned index;
};

#if !defined(_WIN32)
constexpr std::size_t worker_stack_bytes = std::size_t(512) << 10;
#endif

void take_ranges(Shared& s, unsigned worker) {
  for (;;) {
    if (s.stop != nullptr && stop_requested()) return;
    const std::size_t begin = s.next.fetch_add(s.chunk, std::memory_order_relaxed);
    if (begin >= s.units) return;
    const std::size_t end = s.units - begin > s.chunk ? begin + s.chunk : s.units;
    s.fn(s.context, begin, end, worker);
  }
}

// A worker thread's whole life: the calling thread's floating-point state and stop
// request, then ranges until none are left.
void work(void* arg) {
  Worker* w = static_cast<Worker*>(arg);
  w->shared->fp.apply();
  current_stop = w->shared->stop;
  take_ranges(*w->shared, w->index);
}

#if defined(_WIN32)
unsigned __stdcall worker_main(void* arg) {
  work(arg);
  return 0;
}
#else
void* worker_main(void* arg) {
  work(arg);
  return nullptr;
}
#endif

}  // namespace

StopScope::StopScope(Stop* stop) : previous_(polls ? current_stop : nullptr) {
  current_stop = stop;
  polls = true;
}

StopScope::~StopScope() {
  current_stop = previous_;
  polls = previous_ != nullptr;
}

bool stop_requested() {
  Stop* s = current_stop;
  if (s == nullptr) return false;
  if (s->requested.load(std::memory_order_relaxed)) return true;
  if (polls && s->poll != nullptr && s->poll(s->context)) {
    s->requested.store(true, std::memory_order_relaxed);
    return true;
  }
  return false;
}

bool stoppable() { return current_stop != nullptr; }

unsigned hardware_workers() {
  unsigned n = 0;
#if defined(_WIN32)
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
    for (; process != 0; process &= process - 1) ++n;
  if (n == 0) {
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    n = si.dwNumberOfProcessors;
  }
#else
  // The system call itself: glibc's wrapper and CPU_COUNT carry versions newer than the
  // oldest glibc the deliverables load on. It returns the bytes of the mask it wrote.
  unsigned long mask[16] = {};
  const long bytes = syscall(SYS_sched_getaffinity, 0, sizeof mask, mask);
  for (long k = 0; k < bytes / static_cast<long>(sizeof mask[0]) && k < 16; ++k)
    n += static_cast<unsigned>(__builtin_popcountl(mask[k]));
  if (n == 0) {
    const long k = sysconf(_SC_NPROCESSORS_ONLN);
    n = k > 0 ? static_cast<unsigned>(k) : 1;
  }
#endif
  if (n == 0) n = 1;
  return n < max_workers ? n : max_workers;
}

unsigned plan(unsigned requested, std::uint64_t units, std::uint64_t min_units) {
  unsigned w = requested == 0 ? hardware_workers() : requested;
  if (w > max_workers) w = max_workers;
  if (w <= 1) return 1;
  const std::uint64_t most = min_units == 0 ? units : units / min_units;
  if (most < w) w = most < 1 ? 1 : static_cast<unsigned>(most);
  return w;
}

std::size_t chunk_for(unsigned workers, std::size_t units, std::size_t min_chunk) {
  if (min_chunk == 0) min_chunk = 1;
  const std::size_t most = stoppable() ? min_chunk * stop_block_chunks : SIZE_MAX;
  if (workers <= 1) return units > 0 ? (units < most ? units : most) : 1;
  // About eight ranges per worker.
  const std::size_t c = units / (static_cast<std::size_t>(workers) * 8);
  const std::size_t chunk = c > min_chunk ? c : min_chunk;
  return chunk < most ? chunk : most;
}

void run(unsigned workers, std::size_t units, std::size_t chunk, RangeFn fn, void* context) {
  if (units == 0) return;
  if (chunk == 0) chunk = 1;
  if (workers <= 1 || chunk >= units) {
    if (!stoppable()) {
      fn(context, 0, units, 0);
      return;
    }
    // The first block starts unasked, so a short call never polls the host.
    for (std::size_t b = 0; b < units && (b == 0 || !stop_requested()); b += chunk)
      fn(context, b, units - b > chunk ? b + chunk : units, 0);
    return;
  }
  if (workers > max_workers) workers = max_workers;
  Shared s;
  s.units = units;
  s.chunk = chunk;
  s.fn = fn;
  s.context = context;
  s.fp = FpControl::of_this_thread();
  s.stop = current_stop;
  // No more threads than ranges beyond the calling thread's first.
  const std::size_t ranges = units / chunk + (units % chunk != 0);
  const unsigned extra = static_cast<unsigned>(
      ranges - 1 < static_cast<std::size_t>(workers - 1) ? ranges - 1 : workers - 1);

  Worker args[max_workers];
#if defined(_WIN32)
  HANDLE threads[max_workers];
#else
  pthread_t threads[max_workers];
#endif
  unsigned started = 0;
#if !defined(_WIN32)
  // A small stack: the kernels' call chains are shallow, and the default of several
  // megabytes may be backed by huge pages, whose clearing doubles a thread's start cost.
  pthread_attr_t attr;
  const bool have_attr = pthread_attr_init(&attr) == 0;
  if (have_attr) pthread_attr_setstacksize(&attr, worker_stack_bytes);
#endif
  for (unsigned k = 0; k < extra; ++k) {
    args[started] = Worker{&s, started + 1};
#if defined(_WIN32)
    const std::uintptr_t h = _beginthreadex(nullptr, 0, worker_main, &args[started], 0, nullptr);
    if (h == 0) break;
    threads[started] = reinterpret_cast<HANDLE>(h);
#else
    if (pthread_create(&threads[started], have_attr ? &attr : nullptr, worker_main,
                       &args[started]) != 0)
      break;
#endif
    ++started;
  }
#if !defined(_WIN32)
  if (have_attr) pthread_attr_destroy(&attr);
#endif
  take_ranges(s, 0);
  for (unsigned k = 0; k < started; ++k) {
#if defined(_WIN32)
    WaitForSingleObject(threads[k], INFINITE);
    CloseHandle(threads[k]);
#else
    pthread_join(threads[k], nullptr);
#endif
  }
}

}  // namespace par
