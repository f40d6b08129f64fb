#include "transforms/transform_calls.h"

#include <cstddef>

#include "parallel/parallel.h"
#include "transforms/cirjump_cf.h"

namespace {

using TransformKernel = void (*)(double*, double*, const double*, const double*, const double*,
                                 const double*, const double*, const double*, const double*,
                                 const double*, const double*);

struct Elements {
  TransformKernel kernel;
  double origin_re;
  bool band;  // the near-origin band (defined), or u = 0 alone (full accuracy)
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

void transform_vector(TransformKernel kernel, double origin_re, Strided out_re, Strided out_im,
                      StridedIn u_re, StridedIn u_im, const double* x0,
                      const double* kappa, const double* theta, const double* sigma,
                      const double* l, const double* mu, const double* T, std::uint32_t m,
                      Accuracy accuracy, unsigned workers) {
  const bool band = accuracy == Accuracy::defined;
  Elements body{kernel, origin_re, band, out_re, out_im, u_re, u_im, x0, kappa, theta, sigma,
                l, mu, T};
  const unsigned w = par::plan(workers, m, cirjump_elements_per_worker);
  par::for_ranges(w, m, par::chunk_for(w, m, elements_per_range), body);
}

}  // namespace

void cirjump_cf_vector(Strided out_re, Strided out_im, StridedIn u_re, StridedIn u_im,
                       const double* x0, const double* kappa, const double* theta,
                       const double* sigma, const double* l, const double* mu, const double* T,
                       std::uint32_t m, Accuracy accuracy, unsigned workers) {
  // Elements near the origin, where the kernel is not called, get Phi(0) = 1.
  transform_vector(accuracy == Accuracy::full ? cirjump_cf_full_c : cirjump_cf_c, 1.0, out_re, out_im, u_re, u_im, x0, kappa, theta, sigma, l,
                   mu, T, m, accuracy, workers);
}

void cirjump_logcf_vector(Strided out_re, Strided out_im, StridedIn u_re, StridedIn u_im,
                          const double* x0, const double* kappa, const double* theta,
                          const double* sigma, const double* l, const double* mu,
                          const double* T, std::uint32_t m, Accuracy accuracy,
                          unsigned workers) {
  // Elements near the origin, where the kernel is not called, get Psi(0) = log Phi(0) = 0.
  transform_vector(accuracy == Accuracy::full ? cirjump_logcf_full_c : cirjump_logcf_c, 0.0, out_re, out_im, u_re, u_im, x0, kappa, theta, sigma,
                   l, mu, T, m, accuracy, workers);
}
