#include "distributions/mixed_default_pmf.h"

#include <cmath>
#include <cstddef>

#include "distributions/cond_loss.h"

namespace {

// The defining values of the rules, written as they are defined. They are not all the
// doubles nearest to the closed forms: the 2-point node, the 4-point outer node and
// weight and the 5-point inner node each lie one unit in the last place away from it.
// Do not recompute them or replace them by more accurate constants: results change.
constexpr double z2[] = {-0.5773502691896258, 0.5773502691896258};
constexpr double w2[] = {1.0, 1.0};
constexpr double z3[] = {-0.7745966692414834, 0.0, 0.7745966692414834};
constexpr double w3[] = {0.5555555555555556, 0.8888888888888888, 0.5555555555555556};
constexpr double z4[] = {-0.8611363115940525, -0.33998104358485626, 0.33998104358485626,
                         0.8611363115940525};
constexpr double w4[] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461,
                         0.3478548451374538};
constexpr double z5[] = {-0.906179845938664, -0.538469310105683, 0.0, 0.538469310105683,
                         0.906179845938664};
constexpr double w5[] = {0.23692688505618908, 0.47862867049936647, 0.5688888888888889,
                         0.47862867049936647, 0.23692688505618908};
static_assert(w3[0] == 5.0 / 9.0 && w3[1] == 8.0 / 9.0 && w5[2] == 128.0 / 225.0);

// exp(-y): the fourth-order Taylor polynomial below 0.1 (every negative y included),
// else the exponential of a * (-t). The grouping is part of the result.
inline double survival(double t, double a) {
  const double y = t * a;
  if (y < 0.1) {
    const double y2 = y * y;
    const double y3 = y * y2;
    const double y4 = y * y3;
    return ((1 - y) + y2 * 0.5) + y3 / (-6) + y4 / 24;
  }
  return std::exp(a * (-t));
}

}  // namespace

bool gauss_legendre_rule(std::uint32_t npts, const double** nodes, const double** weights) {
  switch (npts) {
    case 2: *nodes = z2; *weights = w2; return true;
    case 3: *nodes = z3; *weights = w3; return true;
    case 4: *nodes = z4; *weights = w4; return true;
    case 5: *nodes = z5; *weights = w5; return true;
    default: return false;
  }
}

void wrapper_loss_dist(double* dist, const double* a, const double* w, const double* breaks,
                       const double* dens, std::uint32_t n, std::uint32_t nbreaks,
                       std::uint32_t npts, double* p, double* cond) {
  const double* z = nullptr;
  const double* omega = nullptr;
  // An unsupported rule keeps every node and weight at zero: the loops still run and
  // add nothing but zeros (or NaN from non-finite data), as the result's NaN requires.
  const bool rule = gauss_legendre_rule(npts, &z, &omega);
  const std::uint32_t intervals = nbreaks > 1 ? nbreaks - 1 : 0;
  const std::uint64_t len = static_cast<std::uint64_t>(n) + 1;

  // Node loop outside: each count receives its terms node by node, interval by
  // interval within a node; the sums depend on that order. Without an interval there
  // is nothing to visit, however many rows DENS has.
  for (std::uint32_t i = 0; intervals > 0 && i < npts; ++i) {
    const double zi = rule ? z[i] : 0.0;
    const double wi = rule ? omega[i] : 0.0;
    for (std::uint32_t j = 0; j < intervals; ++j) {
      const double h = breaks[j + 1] - breaks[j];
      const double t = breaks[j] + ((zi + 1) * 0.5) * h;
      for (std::uint32_t k = 0; k < n; ++k) p[k] = 1 - w[k] * survival(t, a[k]);
      cond_loss_c(p, cond, n);
      const double f = ((wi * 0.5) * h) * dens[i + static_cast<std::size_t>(npts) * j];
      for (std::uint64_t k = 0; k < len; ++k) dist[k] = f * cond[k] + dist[k];
    }
  }

  double total = 0.0;
  for (std::uint64_t k = 0; k < len; ++k) total += dist[k];
  for (std::uint64_t k = 0; k < len; ++k) dist[k] = dist[k] / total;
}
