// z = gridded_cf_c(h, count, breaks_re, coefs_re, breaks_im, coefs_im)
#include "gateways/grid_gateway.h"
#include "transforms/gridded_cf.h"

// Checks the arguments, creates a complex row of count values and has gridded_cf fill it from h
// and two curves given by breaks and coefficients, one for the real and one for the imaginary
// part. The checks must come first, since the kernel gets bare pointers and a single break count n
// that serves both curves.
HOST_GATEWAY(gridded_cf_c, host::shares_work, "h", "count", "breaks_re", "coefs_re",
             "breaks_im", "coefs_im") {
  enum { IN_H, IN_COUNT, IN_BREAKS_RE, IN_COEFS_RE, IN_BREAKS_IM, IN_COEFS_IM, N_IN };
  enum { OUT_Z };
  call.need_inputs();
  call.outputs_at_most(1);
  const double h = call.scalar(IN_H);
  const std::int32_t count = gateway::grid_points(call, IN_COUNT);
  const host::Arg breaks_re = call.input(IN_BREAKS_RE, host::Read::vector);
  const host::Arg coefs_re = call.input(IN_COEFS_RE, host::Read::matrix);
  const host::Arg breaks_im = call.input(IN_BREAKS_IM, host::Read::vector);
  const host::Arg coefs_im = call.input(IN_COEFS_IM, host::Read::matrix);
  // Both curves have the breaks count of the real part; their break values may differ.
  const std::uint32_t n = gateway::curve_breaks(call, breaks_re, coefs_re);
  call.need_length(breaks_im, n, "as many as BREAKS_RE");
  gateway::curve_coefs(call, coefs_im, n, breaks_re.name);
  const host::ComplexOut z = call.output_complex_row(OUT_Z, count);
  // A zero count still returns the row created above, but takes no scratch and never runs the
  // kernel.
  if (count == 0) return;
  double* values = call.scratch<double>(gridded_cf_scratch(count));
  std::int32_t* pieces = call.scratch<std::int32_t>(gridded_cf_scratch(count));
  const unsigned workers = call.workers();
  call.run([&] {
    gridded_cf(z.re, z.im, z.stride, &h, breaks_re.re, coefs_re.re, breaks_im.re, coefs_im.re,
               count, n, values, pieces, workers);
  });
}
