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

#include <cstddef>
#include <cstdint>

namespace par {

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
// done, by the calling thread alone if need be.
void run(unsigned workers, std::size_t units, std::size_t chunk, RangeFn fn, void* context);

// The same for any callable body(begin, end, worker).
template <class Body>
void for_ranges(unsigned workers, std::size_t units, std::size_t chunk, Body& body) {
  run(workers, units, chunk,
      [](void* c, std::size_t b, std::size_t e, unsigned w) { (*static_cast<Body*>(c))(b, e, w); },
      &body);
}

// A chunk that gives each of `workers` several ranges (for balance when threads are slowed
// by other work on the machine) but no range below `min_chunk` units.
std::size_t chunk_for(unsigned workers, std::size_t units, std::size_t min_chunk);

}  // namespace par
