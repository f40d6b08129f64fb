#include "distributions/quadrature_default_pmf.h"

#include <cmath>
#include <cstddef>

#include "distributions/banded_default_pmf.h"
#include "parallel/parallel.h"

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

// p[k] = 1 - w[k] exp(-a[k] t) for every name at one node: with the defined survival
// term, or in full accuracy with the exponential itself for every y (the same bits
// wherever the defined steps take it too).
inline void default_probabilities(double* p, double t, const double* a, const double* w,
                                  std::uint32_t n, Accuracy accuracy) {
  if (accuracy == Accuracy::full) {
    for (std::uint32_t k = 0; k < n; ++k) p[k] = 1 - w[k] * std::exp(a[k] * (-t));
    return;
  }
  for (std::uint32_t k = 0; k < n; ++k) p[k] = 1 - w[k] * survival(t, a[k]);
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

void quadrature_default_pmf(double* dist, const double* a, const double* w, const double* breaks,
                            const double* dens, std::uint32_t n, std::uint32_t nbreaks,
                            std::uint32_t npts, double* p, double* cond, Accuracy accuracy) {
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
      // A stopped call leaves dist unfinished: its host throws it away.
      if (par::stop_requested()) return;
      const double h = breaks[j + 1] - breaks[j];
      const double t = breaks[j] + ((zi + 1) * 0.5) * h;
      default_probabilities(p, t, a, w, n, accuracy);
      banded_default_pmf(p, cond, n);
      const double f = ((wi * 0.5) * h) * dens[i + static_cast<std::size_t>(npts) * j];
      for (std::uint64_t k = 0; k < len; ++k) dist[k] = f * cond[k] + dist[k];
    }
  }

  double total = 0.0;
  for (std::uint64_t k = 0; k < len; ++k) total += dist[k];
  for (std::uint64_t k = 0; k < len; ++k) dist[k] = dist[k] / total;
}

namespace {

// A node costs about (n + 1) * 10 ns (its survival terms and its banded recursion): a
// worker for every 16384 name-nodes.
constexpr std::uint64_t name_nodes_per_worker = 16384;
// Conditional distributions kept at once, in doubles (32 MB), unless the workers need more;
// and the most scratch more workers may take before fewer are used (128 MB).
constexpr std::uint64_t batch_doubles = std::uint64_t(1) << 22;
constexpr std::uint64_t most_doubles = std::uint64_t(1) << 24;

std::uint64_t node_count(std::uint32_t nbreaks, std::uint32_t npts) {
  return nbreaks > 1 ? static_cast<std::uint64_t>(npts) * (nbreaks - 1) : 0;
}

// Nodes whose conditional distributions are held at once: enough for every worker twice
// over, as many as fit batch_doubles beyond that, never more than there are.
std::uint64_t batch_nodes(std::uint32_t n, std::uint64_t nodes, unsigned workers) {
  const std::uint64_t len = static_cast<std::uint64_t>(n) + 1;
  std::uint64_t b = batch_doubles / len;
  if (b < 2 * static_cast<std::uint64_t>(workers)) b = 2 * static_cast<std::uint64_t>(workers);
  return b < nodes ? b : nodes;
}

}  // namespace

unsigned quadrature_default_pmf_workers(unsigned requested, std::uint32_t n, std::uint32_t nbreaks,
                                        std::uint32_t npts) {
  const std::uint64_t nodes = node_count(nbreaks, npts);
  const std::uint64_t len = static_cast<std::uint64_t>(n) + 1;
  unsigned w = par::plan(requested, nodes * len, name_nodes_per_worker);
  // Every node is one task: no more workers than nodes.
  if (w > nodes) w = nodes < 1 ? 1 : static_cast<unsigned>(nodes);
  while (w > 1 && quadrature_default_pmf_scratch(n, nbreaks, npts, w) > most_doubles) --w;
  return w;
}

std::uint64_t quadrature_default_pmf_scratch(std::uint32_t n, std::uint32_t nbreaks,
                                             std::uint32_t npts, unsigned workers) {
  const std::uint64_t len = static_cast<std::uint64_t>(n) + 1;
  if (workers <= 1) return 2 * static_cast<std::uint64_t>(n) + 1;
  const std::uint64_t b = batch_nodes(n, node_count(nbreaks, npts), workers);
  // p per worker, then the batch's conditional distributions and their weights.
  return static_cast<std::uint64_t>(workers) * n + b * len + b;
}

void quadrature_default_pmf_parallel(double* dist, const double* a, const double* w,
                                     const double* breaks, const double* dens, std::uint32_t n,
                                     std::uint32_t nbreaks, std::uint32_t npts, double* scratch,
                                     Accuracy accuracy, unsigned workers) {
  const std::uint64_t nodes = node_count(nbreaks, npts);
  if (workers <= 1 || nodes == 0) {
    quadrature_default_pmf(dist, a, w, breaks, dens, n, nbreaks, npts, scratch, scratch + n,
                           accuracy);
    return;
  }
  const double* z = nullptr;
  const double* omega = nullptr;
  const bool rule = gauss_legendre_rule(npts, &z, &omega);
  const std::uint32_t intervals = nbreaks - 1;
  const std::size_t len = static_cast<std::size_t>(n) + 1;
  const std::size_t batch = static_cast<std::size_t>(batch_nodes(n, nodes, workers));
  double* p_all = scratch;
  double* conds = scratch + static_cast<std::size_t>(workers) * n;
  double* f = conds + batch * len;

  // Node q = i * intervals + j is node i of interval j: the order in which the sequential
  // loops visit them.
  for (std::uint64_t first = 0; first < nodes; first += batch) {
    const std::size_t count = static_cast<std::size_t>(nodes - first < batch ? nodes - first : batch);
    auto conditional = [&](std::size_t b, std::size_t e, unsigned worker) {
      double* p = p_all + static_cast<std::size_t>(worker) * n;
      for (std::size_t slot = b; slot < e; ++slot) {
        const std::uint64_t q = first + slot;
        const std::uint32_t i = static_cast<std::uint32_t>(q / intervals);
        const std::uint32_t j = static_cast<std::uint32_t>(q % intervals);
        const double zi = rule ? z[i] : 0.0;
        const double wi = rule ? omega[i] : 0.0;
        const double h = breaks[j + 1] - breaks[j];
        const double t = breaks[j] + ((zi + 1) * 0.5) * h;
        default_probabilities(p, t, a, w, n, accuracy);
        banded_default_pmf(p, conds + slot * len, n);
        f[slot] = ((wi * 0.5) * h) * dens[i + static_cast<std::size_t>(npts) * j];
      }
    };
    par::for_ranges(workers, count, 1, conditional);
    if (par::stop_requested()) return;
    // Each count takes its terms node by node in the sequential order; different counts
    // are independent, so they are shared out.
    auto accumulate = [&](std::size_t b, std::size_t e, unsigned) {
      for (std::size_t slot = 0; slot < count; ++slot) {
        const double fs = f[slot];
        const double* c = conds + slot * len;
        for (std::size_t k = b; k < e; ++k) dist[k] = fs * c[k] + dist[k];
      }
    };
    const unsigned acc_workers = par::plan(workers, static_cast<std::uint64_t>(count) * len, 16384);
    par::for_ranges(acc_workers, len, par::chunk_for(acc_workers, len, 256), accumulate);
  }

  double total = 0.0;
  for (std::size_t k = 0; k < len; ++k) total += dist[k];
  for (std::size_t k = 0; k < len; ++k) dist[k] = dist[k] / total;
}
