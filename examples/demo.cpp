// Demo through the test host: survival curve and characteristic function of one name's
// integrated jump-CIR intensity, computed by the built deliverables.
#include <cmath>
#include <cstdio>

#include "testhost/harness.h"

// Each transform is called with the same seven model parameters and a complex argument passed as
// separate real and imaginary columns; only that argument and the maturity change between the two
// tables.
int main() {
  const th::Mex cf("cirjump_cf_c");
  const th::Mex logcf("cirjump_logcf_c");
  const double x0 = 0.02, kappa = 0.5, theta = 0.03, sigma = 0.1, l = 0.2, mu = 0.05;
  th::Array ax0 = th::scalar(x0), ak = th::scalar(kappa), at = th::scalar(theta),
            as = th::scalar(sigma), al = th::scalar(l), am = th::scalar(mu);

  std::printf("Jump-CIR intensity: x0=%.3f kappa=%.2f theta=%.3f sigma=%.2f l=%.2f mu=%.3f\n\n",
              x0, kappa, theta, sigma, l, mu);
  std::printf("  T (years)   survival E[exp(-int lambda)]   implied hazard\n");
  // With u = -1 + 0i the characteristic function E[exp(u * integral)] is the survival probability,
  // so the real output alone is used below.
  th::Array u = th::column({-1.0}), ui = th::column({0.0});
  for (double T : {0.5, 1.0, 2.0, 3.0, 5.0, 7.0, 10.0}) {
    th::Array aT = th::scalar(T);
    const th::Result r = cf.call({&u, &ui, &ax0, &ak, &at, &as, &al, &am, &aT}, 2);
    if (!r.clean()) {
      std::printf("cirjump_cf_c failed: %s\n", th::describe(r).c_str());
      return 1;
    }
    const double s = r.out[0].re()[0];
    // The constant intensity that would give the same survival over T: a survival of 0.9 at T = 2
    // gives 0.105361 / 2 = 0.052680.
    std::printf("  %9.1f   %28.12f   %14.6f\n", T, s, -std::log(s) / T);
  }

  std::printf("\n  Characteristic function of the integrated intensity over 5 years\n");
  std::printf("        s      Re phi(is)      Im phi(is)     Im psi(is) (unwrapped)\n");
  std::vector<double> s = {0.0, 1.0, 5.0, 20.0, 50.0, 100.0}, zeros(s.size(), 0.0);
  th::Array ure = th::column(zeros), uim = th::column(s), aT = th::scalar(5.0);
  const th::Result phi = cf.call({&ure, &uim, &ax0, &ak, &at, &as, &al, &am, &aT}, 2);
  // The logarithm has its own transform because a principal log of phi would fold its imaginary
  // part into (-pi, pi].
  const th::Result psi = logcf.call({&ure, &uim, &ax0, &ak, &at, &as, &al, &am, &aT}, 2);
  if (!phi.clean() || !psi.clean()) return 1;
  for (std::size_t i = 0; i < s.size(); ++i)
    std::printf("  %7.1f  %14.10f  %14.10f  %14.6f\n", s[i], phi.out[0].re()[i],
                phi.out[1].re()[i], psi.out[1].re()[i]);
  return 0;
}
