// ranks = rank_positions(sample, queries)
#include "host/host.h"
#include "utilities/ranks_in_sample.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  enum { IN_SAMPLE, IN_QUERIES, N_IN };
  enum { OUT_RANKS };

  host::Call call("rank_positions", nlhs, plhs, nrhs, prhs);
  call.need_inputs(N_IN);
  call.outputs_at_most(1);
  const host::Arg sample = call.input(IN_SAMPLE, "SAMPLE");
  const host::Arg queries = call.input(IN_QUERIES, "QUERIES");
  call.need_vector(sample, "the sorted sample");
  call.need_vector(queries, "the ascending queries");
  const std::uint32_t n = sample.length();
  const std::uint32_t q = queries.length();

  double* ranks = call.output(OUT_RANKS, q, 1);
  if (q == 0) return;
  ranks_in_sample(sample.re, queries.re, ranks, n, q);
}
