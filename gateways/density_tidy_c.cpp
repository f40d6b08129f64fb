// tidy = density_tidy_c(density, step)
#include <cstring>

#include "host/host.h"
#include "utilities/density_tidy.h"

HOST_GATEWAY(density_tidy_c, host::no_options, "density", "step") {
  enum { IN_DENSITY, IN_STEP, N_IN };
  enum { OUT_TIDY };
  call.need_inputs();
  call.outputs_at_most(1);
  const host::Arg density = call.input(IN_DENSITY, host::Read::vector);
  call.need_vector(density, "density values on a uniform grid");
  const double step = call.scalar(IN_STEP);
  // The larger dimension; 0 for any shape without elements (1-by-0 included).
  const std::uint32_t len = density.length();
  double* tidy = call.output_vector_as(OUT_TIDY, density);
  // Tested only after the output is created, so empty input still returns a result.
  if (density.empty()) return;
  call.run_brief([&] {
    // The kernel works in place, so it is given a copy in the output and the caller's density
    // stays as it was.
    std::memcpy(tidy, density.re, static_cast<std::size_t>(density.numel) * sizeof(double));
    density_tidy(tidy, &step, len);
  });
}
