// P = mixed_default_pmf3(a, w, breaks, dens[, 'Accuracy', mode]): the 1-by-(n + 1)
// unconditional distribution of the number of defaults, n = columns of w, by
// Gauss-Legendre quadrature over the factor grid breaks (G = columns) with the rule of
// rows(dens) points.
#include "distributions/quadrature_default_pmf.h"
#include "gateways/portfolio_arguments.h"

HOST_GATEWAY(mixed_default_pmf3, host::accuracy_option | host::shares_work, "a", "w", "breaks",
             "dens") {
  enum { IN_A, IN_W, IN_BREAKS, IN_DENS, N_IN };
  enum { OUT_P };
  const Accuracy accuracy = call.accuracy();
  call.outputs_at_most(1);
  const host::Arg a = call.input(IN_A, host::Read::vector);
  const host::Arg w = call.input(IN_W, host::Read::row);
  const host::Arg breaks = call.input(IN_BREAKS, host::Read::row);
  const host::Arg dens = call.input(IN_DENS, host::Read::matrix);
  const std::uint32_t nbreaks = breaks.cols;
  const std::uint32_t npts = dens.rows;
  const std::uint32_t n = gateway::portfolio_names(call, a, w);
  static const char breaks_shape[] = "a 1-by-G row";
  static const char breaks_role[] = "the breakpoints of the factor grid";
  call.need_row(breaks, breaks_shape, breaks_role);
  call.need_elements(breaks, nbreaks, "must be %s (%s)", breaks_shape, breaks_role);
  // Both dimensions of DENS are counts: its rows pick the rule, and it needs one column
  // per interval. Fewer than two breaks give no intervals and leave it unread.
  static const char dens_need[] = "must be npts-by-%u (a row per node of the 2- to 5-point rule, "
                                  "a column per interval of the %u breaks in BREAKS)";
  if (nbreaks > 1) {
    if (!dens.empty() && dens.cols != nbreaks - 1)
      call.fail_shape(dens, "badShape", dens_need, nbreaks - 1, nbreaks);
    call.need_elements(dens, static_cast<std::uint64_t>(npts) * (nbreaks - 1),
                       dens_need, nbreaks - 1, nbreaks);
  }

  // The host's new matrix reads back as zeros: the sums start there.
  double* out_p = call.output_row(OUT_P, static_cast<std::uint64_t>(n) + 1);
  // One block for p (n) and cond (n + 1), and with more workers each one's p and the
  // conditional distributions they hand over.
  const unsigned workers = quadrature_default_pmf_workers(call.workers(), n, nbreaks, npts);
  double* scratch = call.scratch<double>(quadrature_default_pmf_scratch(n, nbreaks, npts, workers));
  call.run([&] {
    quadrature_default_pmf_parallel(out_p, a.re, w.re, breaks.re, dens.re, n, nbreaks, npts,
                               scratch, accuracy, workers);
  });
}
