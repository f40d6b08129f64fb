// u = ordered_merge_c(a, b)
#include <cstring>

#include "host/host.h"
#include "utilities/ordered_merge.h"

HOST_GATEWAY(ordered_merge_c, host::no_options, "a", "b") {
  enum { IN_A, IN_B, N_IN };
  enum { OUT_U };
  call.need_inputs();
  call.outputs_at_most(1);
  const host::Arg a = call.input(IN_A, host::Read::vector);
  const host::Arg b = call.input(IN_B, host::Read::vector);
  call.need_vector(a, "the first sorted vector");
  call.need_vector(b, "the second sorted vector");
  const std::uint32_t la = a.length();
  const std::uint32_t lb = b.length();
  // Checked before any scratch is taken: the merged count is a 32-bit cell and the
  // result's row count a signed 32-bit dimension.
  const std::uint64_t most = static_cast<std::uint64_t>(la) + lb;
  if (most > 0x7fffffffu)
    call.fail("tooLarge", "A and B together must have fewer than 2^31 elements.");
  // The result's length is known only after the merge: merge into scratch, then copy.
  double* merged = call.scratch<double>(most);
  std::uint32_t k = 0;
  call.run_brief([&] { ordered_merge(merged, &k, a.re, b.re, la, lb); });
  double* u = call.output_column(OUT_U, k);
  if (k != 0) std::memcpy(u, merged, static_cast<std::size_t>(k) * sizeof(double));
}
