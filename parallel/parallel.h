// Opt-in splitting of a kernel's independent work over worker threads, for every host and
// for none in particular: no host call, no exception, no allocation. Work is cut into
// ranges of units; the calling thread and the workers take ranges until none are left,
// and every worker is joined before run() returns. A unit's result must not depend on
// which thread computes it or in which order, so results are the same bits for every
// worker count: that is each caller's contract, checked by its tests.
//
// Worker counts follow one convention everywhere: 1 runs on the calling thread and
// creates no thread, N allows at most N workers (the calling thread included), 0 means
// one per hardware thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace par {

// A host's way to stop a long call early (Ctrl-C in Python). The host installs one for
// the duration of a kernel call with a StopScope; the kernels ask stop_requested()
// between blocks of their work (never per element) and, when it says so, return at
// once, leaving their outputs unfinished for the host to throw away. `poll` is the
// host's own check, run only on the thread that installed the scope and at most as
// often as the host itself decides (it should return quickly when called too soon);
// a worker thread sees only `requested`. Without a scope nothing is polled and every
// call runs to its end, as it always has.
struct Stop {
  std::atomic<bool> requested{false};
  bool (*poll)(void* context) = nullptr;
  void* context = nullptr;
};

// Installs `stop` for the calling thread until the scope ends (scopes nest: the inner
// one wins until it ends).
class StopScope {
 public:
  explicit StopScope(Stop* stop);
  ~StopScope();
  StopScope(const StopScope&) = delete;
  StopScope& operator=(const StopScope&) = delete;

 private:
  Stop* previous_;
};

// True when the work under the current scope should end now; false without a scope.
bool stop_requested();

// True when a scope is installed on this thread (the work is to be cut into blocks).
bool stoppable();

// No call uses more workers than this, whatever it is asked for.
inline constexpr unsigned max_workers = 256;

// Hardware threads this process may run on (its affinity), at least 1.
unsigned hardware_workers();

// Workers for `units` independent units when `requested` are allowed: at most one per
// `min_units` units, so that work too small to repay a thread's start stays on the
// calling thread (1 when units < 2 * min_units), and never more than max_workers.
unsigned plan(unsigned requested, std::uint64_t units, std::uint64_t min_units);

using RangeFn = void (*)(void* context, std::size_t begin, std::size_t end, unsigned worker);

// fn(context, begin, end, worker) over consecutive ranges of about `chunk` units that
// together cover [0, units) once; `worker` is 0 on the calling thread and below `workers`
// on the others, so per-worker scratch can be indexed by it. workers <= 1 is one call
// fn(context, 0, units, 0) on the calling thread. Each worker starts with the calling
// thread's floating-point control state (x87 control word and SSE control/status on
// x86), so library functions that follow it round as they would on the calling thread.
// A thread that cannot be started leaves its share to the others: the work is always
// done, by the calling thread alone if need be. Under a StopScope the ranges are
// checked against stop_requested() before each starts (on one worker too, where the
// units are then taken in blocks of `chunk`), and none starts once it says stop.
void run(unsigned workers, std::size_t units, std::size_t chunk, RangeFn fn, void* context);

// The same for any callable body(begin, end, worker).
template <class Body>
void for_ranges(unsigned workers, std::size_t units, std::size_t chunk, Body& body) {
  run(workers, units, chunk,
      [](void* c, std::size_t b, std::size_t e, unsigned w) { (*static_cast<Body*>(c))(b, e, w); },
      &body);
}

// A chunk that gives each of `workers` several ranges (for balance when threads are slowed
// by other work on the machine) but no range below `min_chunk` units. Under a StopScope
// no range is above stop_block_chunks * min_chunk units either, on one worker too, so
// that a stop is seen within a few milliseconds (min_chunk is some 20 us of work).
std::size_t chunk_for(unsigned workers, std::size_t units, std::size_t min_chunk);
inline constexpr std::size_t stop_block_chunks = 256;

}  // namespace par
