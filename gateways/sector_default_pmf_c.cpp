// P = sector_default_pmf_c(a, w, x, sector, c, ya, yb): the (n + 1)-by-1 distribution of
// the number of defaults given the common factor value x, with the two-point sector
// factors (ya, yb) mixed out; n = columns of w, nsec = columns of ya.
#include "distributions/sector_default_pmf.h"
#include "gateways/portfolio_arguments.h"

HOST_GATEWAY(sector_default_pmf_c, host::no_options, "a", "w", "x", "sector", "c", "ya", "yb") {
  enum { IN_A, IN_W, IN_X, IN_SECTOR, IN_C, IN_YA, IN_YB, N_IN };
  enum { OUT_P };
  call.need_inputs();
  call.outputs_at_most(1);
  const host::Arg a = call.input(IN_A, host::Read::vector);
  const host::Arg w = call.input(IN_W, host::Read::row);
  const double x = call.scalar(IN_X);
  const host::Arg sector = call.input(IN_SECTOR, host::Read::vector);
  const host::Arg c = call.input(IN_C, host::Read::vector);
  const host::Arg ya = call.input(IN_YA, host::Read::row);
  const host::Arg yb = call.input(IN_YB, host::Read::vector);
  const std::uint32_t nsec = ya.cols;
  const std::uint32_t n = gateway::portfolio_names(call, a, w);
  call.need_length(sector, n, "one per column of W");
  call.need_length(c, n, "one per column of W");
  static const char ya_shape[] = "a 1-by-nsec row";
  static const char ya_role[] = "one value per sector";
  call.need_row(ya, ya_shape, ya_role);
  call.need_elements(ya, nsec, "must be %s (%s)", ya_shape, ya_role);
  call.need_length(yb, nsec, "one per column of YA");
  // A name's sector number selects its entries of YA and YB; without sectors none is read.
  // The kernel indexes with the checked copy, never with the caller's numbers.
  std::uint32_t* index = call.scratch<std::uint32_t>(nsec > 0 ? n : 0);
  if (nsec > 0) {
    const SectorFault f = sector_indices(sector.re, n, nsec, index);
    if (f.kind == SectorFault::not_a_sector)
      call.fail("badSector",
                "SECTOR must hold whole numbers from 1 to the number of columns of YA "
                "(%u); element %u is %g.",
                nsec, f.at + 1, f.value);
    if (f.kind == SectorFault::unsorted)
      call.fail("unsortedSector", "SECTOR must be in ascending order; element %u is "
                "below element %u.", f.at + 1, f.at);
  }

  double* out_p = call.output_column(OUT_P, static_cast<std::uint64_t>(n) + 1);
  const std::uint64_t len = static_cast<std::uint64_t>(n) + 1;
  double* pa = call.scratch<double>(n);
  double* pb = call.scratch<double>(n);
  double* ta = call.scratch<double>(len);
  double* tb = call.scratch<double>(len);
  call.run([&] {
    sector_default_pmf(out_p, a.re, w.re, &x, n, nsec, index, c.re, ya.re, yb.re, pa, pb,
                       ta, tb);
  });
}
