// z = gridded_cf_c(h, count, breaks_re, coefs_re, breaks_im, coefs_im)
#include "gateways/grid_gateway.h"
#include "transforms/gridded_cf.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  enum { IN_H, IN_COUNT, IN_BREAKS_RE, IN_COEFS_RE, IN_BREAKS_IM, IN_COEFS_IM, N_IN };
  enum { OUT_Z };
  host::Call call("gridded_cf_c", nlhs, plhs, nrhs, prhs);
  call.need_inputs(N_IN);
  call.outputs_at_most(1);
  const double h = call.scalar(IN_H, "H");
  const std::int32_t count = gateway::grid_points(call, IN_COUNT);
  const host::Arg breaks_re = call.input(IN_BREAKS_RE, "BREAKS_RE");
  const host::Arg coefs_re = call.input(IN_COEFS_RE, "COEFS_RE");
  const host::Arg breaks_im = call.input(IN_BREAKS_IM, "BREAKS_IM");
  const host::Arg coefs_im = call.input(IN_COEFS_IM, "COEFS_IM");
  // Both curves have the breaks count of the real part; their break values may differ.
  const std::uint32_t n = gateway::curve_breaks(call, breaks_re, coefs_re);
  call.need_elements(breaks_im, n, "must have at least %u elements, as many as BREAKS_RE", n);
  gateway::curve_coefs(call, coefs_im, n, breaks_re.name);

  const host::ComplexOut z = call.output_complex(OUT_Z, 1, count);
  if (count == 0) return;
  double* values = call.scratch<double>(gridded_cf_scratch(count));
  std::int32_t* pieces = call.scratch<std::int32_t>(gridded_cf_scratch(count));
  const unsigned workers = host::thread_count();
  call.run([&] {
    gridded_cf(z.re, z.im, 1, &h, breaks_re.re, coefs_re.re, breaks_im.re, coefs_im.re, count,
               n, values, pieces, workers);
  });
}
