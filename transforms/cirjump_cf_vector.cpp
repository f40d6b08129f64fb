#include "transforms/transform_calls.h"

#include <cmath>
#include <cstddef>

#include "parallel/parallel.h"
#include "transforms/cirjump_cf.h"
#include "transforms/cirjump_guard.h"

namespace {

using TransformKernel = void (*)(double*, double*, const double*, const double*, const double*,
                                 const double*, const double*, const double*, const double*,
                                 const double*, const double*);

struct Elements {
  TransformKernel kernel, full_kernel;
  double origin_re;
  bool band;  // the near-origin band (defined), or u = 0 alone (full accuracy)
  // Inside the band the answer Phi = 1 (Psi = 0) is off by about |Psi| <= |u| E[int X];
  // where that can pass the guard's tolerance the element takes the cancellation-free
  // form instead: |u| bounded by |Re u| + |Im u|, E[int X] by origin_scale (0 outside
  // the model, where the band keeps its answer).
  double origin_scale;
  Strided out_re, out_im;
  StridedIn u_re, u_im;
  const double *x0, *kappa, *theta, *sigma, *l, *mu, *T;

  void operator()(std::size_t begin, std::size_t end, unsigned) const {
    for (std::size_t i = begin; i < end; ++i) {
      const std::ptrdiff_t k = static_cast<std::ptrdiff_t>(i);
      double* o_re = out_re.at + k * out_re.stride;
      double* o_im = out_im.at + k * out_im.stride;
      const double* a = u_re.at + k * u_re.stride;
      const double* b = u_im.at + k * u_im.stride;
      if (band ? cirjump_near_origin(*a, *b) : *a == 0.0 && *b == 0.0) {
        if (band && (std::fabs(*a) + std::fabs(*b)) * origin_scale > guard::tolerance) {
          full_kernel(o_re, o_im, a, b, x0, kappa, theta, sigma, l, mu, T);
          continue;
        }
        *o_re = origin_re;
        *o_im = 0.0;
      } else {
        kernel(o_re, o_im, a, b, x0, kappa, theta, sigma, l, mu, T);
      }
    }
  }
};

// Ranges of at least 64 elements: the shared counter is touched once per 25 us or so.
constexpr std::size_t elements_per_range = 64;

// E[int X over [0, T]] = x0 m + (theta + l mu / kappa) (T - m), m = (1 - e^-kappa T) / kappa,
// is at most x0 T + (kappa theta + l mu) T^2 / 2 (m <= T, T - m <= kappa T^2 / 2).
double origin_scale(double x0, double kappa, double theta, double sigma, double l, double mu,
                    double T) {
  if (!guard::in_model(x0, kappa, theta, sigma, l, mu, T)) return 0.0;
  return x0 * T + (kappa * theta + l * mu) * T * T * 0.5;
}

void transform_vector(TransformKernel kernel, TransformKernel full_kernel, double origin_re,
                      Strided out_re, Strided out_im,
                      StridedIn u_re, StridedIn u_im, const double* x0,
                      const double* kappa, const double* theta, const double* sigma,
                      const double* l, const double* mu, const double* T, std::uint32_t m,
                      Accuracy accuracy, unsigned workers) {
  const bool band = accuracy == Accuracy::defined;
  Elements body{kernel, full_kernel, origin_re, band,
                band ? origin_scale(*x0, *kappa, *theta, *sigma, *l, *mu, *T) : 0.0,
                out_re, out_im, u_re, u_im, x0, kappa, theta, sigma, l, mu, T};
  const unsigned w = par::plan(workers, m, cirjump_elements_per_worker);
  par::for_ranges(w, m, par::chunk_for(w, m, elements_per_range), body);
}

}  // namespace

void cirjump_cf_vector(Strided out_re, Strided out_im, StridedIn u_re, StridedIn u_im,
                       const double* x0, const double* kappa, const double* theta,
                       const double* sigma, const double* l, const double* mu, const double* T,
                       std::uint32_t m, Accuracy accuracy, unsigned workers) {
  // Elements near the origin, where the kernel is not called, get Phi(0) = 1.
  transform_vector(accuracy == Accuracy::full ? cirjump_cf_full_c : cirjump_cf_c,
                   cirjump_cf_full_c, 1.0, out_re, out_im, u_re, u_im, x0, kappa, theta, sigma,
                   l, mu, T, m, accuracy, workers);
}

void cirjump_logcf_vector(Strided out_re, Strided out_im, StridedIn u_re, StridedIn u_im,
                          const double* x0, const double* kappa, const double* theta,
                          const double* sigma, const double* l, const double* mu,
                          const double* T, std::uint32_t m, Accuracy accuracy,
                          unsigned workers) {
  // Elements near the origin, where the kernel is not called, get Psi(0) = log Phi(0) = 0.
  transform_vector(accuracy == Accuracy::full ? cirjump_logcf_full_c : cirjump_logcf_c,
                   cirjump_logcf_full_c, 0.0, out_re, out_im, u_re, u_im, x0, kappa, theta,
                   sigma, l, mu, T, m, accuracy, workers);
}
