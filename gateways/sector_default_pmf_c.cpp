// P = sector_default_pmf_c(a, w, x, sector, c, ya, yb): the (n + 1)-by-1 distribution of
// the number of defaults given the common factor value x, with the two-point sector
// factors (ya, yb) mixed out; n = columns of w, nsec = columns of ya.
#include <cmath>

#include "distributions/sector_default_pmf.h"
#include "gateways/portfolio_arguments.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  enum { IN_A, IN_W, IN_X, IN_SECTOR, IN_C, IN_YA, IN_YB, N_IN };
  enum { OUT_P };
  static const char fn[] = "sector_default_pmf_c";

  host::Call call(fn, nlhs, plhs, nrhs, prhs);
  call.need_inputs(N_IN);
  call.outputs_at_most(1);
  const host::Arg a = call.input(IN_A, "A");
  const host::Arg w = call.input(IN_W, "W");
  const double x = call.scalar(IN_X, "X");
  const host::Arg sector = call.input(IN_SECTOR, "SECTOR");
  const host::Arg c = call.input(IN_C, "C");
  const host::Arg ya = call.input(IN_YA, "YA");
  const host::Arg yb = call.input(IN_YB, "YB");
  const std::uint32_t nsec = ya.cols;
  const std::uint32_t n = gateway::portfolio_names(call, a, w);
  call.need_elements(sector, n, "must have at least %u elements, one per column of W", n);
  call.need_elements(c, n, "must have at least %u elements, one per column of W", n);
  static const char ya_shape[] = "a 1-by-nsec row";
  static const char ya_role[] = "one value per sector";
  call.need_row(ya, ya_shape, ya_role);
  call.need_elements(ya, nsec, "must be %s (%s)", ya_shape, ya_role);
  call.need_elements(yb, nsec, "must have at least %u elements, one per column of YA", nsec);
  // A name's sector number selects its entries of YA and YB; without sectors none is read.
  if (nsec > 0) {
    for (std::uint32_t i = 0; i < n; ++i) {
      const double s = sector.re[i];
      if (!(s >= 1.0 && s <= static_cast<double>(nsec) && std::floor(s) == s))
        call.fail("badSector",
                  "%s: SECTOR must hold whole numbers from 1 to the number of columns of YA "
                  "(%u); element %u is %g.",
                  fn, nsec, i + 1, s);
      if (i > 0 && s < sector.re[i - 1])
        call.fail("unsortedSector", "%s: SECTOR must be in ascending order; element %u is "
                  "below element %u.", fn, i + 1, i);
    }
  }

  double* out_p = call.output(OUT_P, static_cast<std::uint64_t>(n) + 1, 1);
  // One block for pa, pb (n each), ta, tb (n + 1 each): a single release covers it.
  const std::uint64_t len = static_cast<std::uint64_t>(n) + 1;
  double* scratch = call.scratch<double>(2 * static_cast<std::uint64_t>(n) + 2 * len);
  double* pa = scratch;
  double* pb = pa + n;
  double* ta = pb + n;
  double* tb = ta + len;
  sector_default_pmf_c(out_p, a.re, w.re, &x, n, nsec, sector.re, c.re, ya.re, yb.re, pa, pb,
                       ta, tb);
  call.release(scratch);
}
