// position = preceding_index_c(ref, queries)
#include "host/host.h"
#include "utilities/preceding_index.h"

HOST_GATEWAY(preceding_index_c, host::no_options, "ref", "queries") {
  enum { IN_REF, IN_QUERIES, N_IN };
  enum { OUT_POSITION };
  call.need_inputs();
  call.outputs_at_most(1);
  const host::Arg ref = call.input(IN_REF, host::Read::vector);
  const host::Arg queries = call.input(IN_QUERIES, host::Read::vector);
  call.need_vector(ref, "the sorted reference values");
  call.need_vector(queries, "the ascending queries");
  // Lengths are the larger dimension; a vector with a zero dimension (1-by-0) is empty.
  const std::uint32_t n = ref.length();
  const std::uint32_t q = queries.length();

  double* position = call.output_positions(OUT_POSITION, q);
  // With no reference value no query has one before it: every position stays 0 (none).
  if (n == 0 || q == 0) return;
  call.run_brief([&] { preceding_index(position, ref.re, queries.re, n, q); });
}
