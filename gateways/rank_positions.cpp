// ranks = rank_positions(sample, queries)
#include "host/host.h"
#include "utilities/ranks_in_sample.h"

// Checks the two vectors, then has ranks_in_sample write its results into a new column with one
// row per query.
HOST_GATEWAY(rank_positions, host::no_options, "sample", "queries") {
  enum { IN_SAMPLE, IN_QUERIES, N_IN };
  enum { OUT_RANKS };
  call.need_inputs();
  call.outputs_at_most(1);
  const host::Arg sample = call.input(IN_SAMPLE, host::Read::vector);
  const host::Arg queries = call.input(IN_QUERIES, host::Read::vector);
  call.need_vector(sample, "the sorted sample");
  call.need_vector(queries, "the ascending queries");
  const std::uint32_t n = sample.length();
  const std::uint32_t q = queries.length();
  double* ranks = call.output_column(OUT_RANKS, q);
  // Only empty queries end the call here; an empty sample still reaches the kernel, with n = 0.
  if (q == 0) return;
  call.run_brief([&] { ranks_in_sample(sample.re, queries.re, ranks, n, q); });
}
