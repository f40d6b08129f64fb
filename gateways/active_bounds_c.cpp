// [first, last] = active_bounds_c(x, lo, hi)
#include "host/host.h"
#include "utilities/active_bounds.h"

HOST_GATEWAY(active_bounds_c, host::no_options, "x", "lo", "hi") {
  enum { IN_X, IN_LO, IN_HI, N_IN };
  enum { OUT_FIRST, OUT_LAST };
  call.need_inputs();
  call.outputs_at_most(2);
  const host::Arg x = call.input(IN_X, host::Read::vector);
  call.need_vector(x, "the sorted values");
  const double lo = call.scalar(IN_LO);
  const double hi = call.scalar(IN_HI);
  const std::uint32_t n = x.length();
  // Both created as 0: the kernel leaves `first` untouched when nothing qualifies.
  double* first = call.output_position(OUT_FIRST);
  double* last = call.output_position(OUT_LAST);
  if (n == 0) return;
  call.run_brief([&] { active_bounds(x.re, &lo, &hi, first, last, n); });
}
