// peak = running_peak_c(x)
#include "host/host.h"
#include "utilities/running_peak.h"

HOST_GATEWAY(running_peak_c, host::no_options, "x") {
  enum { IN_X, N_IN };
  enum { OUT_PEAK };
  call.need_inputs();
  call.outputs_at_most(1);
  const host::Arg x = call.input(IN_X, host::Read::array);
  // Every dimension of X, N-d included: the kernel sees rows by the product of the rest.
  double* peak = call.output_shaped_as(OUT_PEAK, x);
  // 0-by-n and m-by-0 hold nothing: the empty result of the same shape.
  if (x.empty()) return;
  call.run_brief([&] {
    if (!x.row_major) {
      running_peak(x.re, peak, x.rows, x.cols);
      return;
    }
    // Row i of a matrix laid out by rows is a contiguous 1-by-n block.
    for (std::uint32_t i = 0; i < x.rows; ++i) {
      const std::size_t r = static_cast<std::size_t>(i) * x.cols;
      running_peak(x.re + r, peak + r, 1, x.cols);
    }
  });
}
