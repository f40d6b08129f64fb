// [found, pos] = ordered_find_c(a, b)
#include "host/host.h"
#include "utilities/ordered_find.h"

HOST_GATEWAY(ordered_find_c, host::no_options, "a", "b") {
  enum { IN_A, IN_B, N_IN };
  enum { OUT_FOUND, OUT_POS };
  call.need_inputs();
  call.outputs_at_most(2);
  const host::Arg a = call.input(IN_A, host::Read::vector);
  const host::Arg b = call.input(IN_B, host::Read::vector);
  call.need_vector(a, "the sorted query values");
  call.need_vector(b, "the sorted reference values");
  const std::uint32_t la = a.length();
  const std::uint32_t lb = b.length();
  double* found = call.output_flags(OUT_FOUND, la);
  double* pos = call.output_positions(OUT_POS, la);
  // With no reference values both outputs stay the zeros they were created as.
  if (lb != 0) call.run_brief([&] { ordered_find(found, pos, a.re, b.re, la, lb); });
}
