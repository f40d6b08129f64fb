#include "transforms/transform_calls.h"

#include "transforms/cirjump_cf.h"

namespace {

using TransformKernel = void (*)(double*, double*, const double*, const double*, const double*,
                                 const double*, const double*, const double*, const double*,
                                 const double*, const double*);

void transform_vector(TransformKernel kernel, double origin_re, double* out_re, double* out_im,
                      const double* u_re, const double* u_im, const double* x0,
                      const double* kappa, const double* theta, const double* sigma,
                      const double* l, const double* mu, const double* T, std::uint32_t m) {
  for (std::uint32_t i = 0; i < m; ++i) {
    if (cirjump_near_origin(u_re[i], u_im[i])) {
      out_re[i] = origin_re;
      out_im[i] = 0.0;
    } else {
      kernel(&out_re[i], &out_im[i], &u_re[i], &u_im[i], x0, kappa, theta, sigma, l, mu, T);
    }
  }
}

}  // namespace

void cirjump_cf_vector(double* out_re, double* out_im, const double* u_re, const double* u_im,
                       const double* x0, const double* kappa, const double* theta,
                       const double* sigma, const double* l, const double* mu, const double* T,
                       std::uint32_t m) {
  // Phi(0) = 1.
  transform_vector(cirjump_cf_c, 1.0, out_re, out_im, u_re, u_im, x0, kappa, theta, sigma, l,
                   mu, T, m);
}

void cirjump_logcf_vector(double* out_re, double* out_im, const double* u_re,
                          const double* u_im, const double* x0, const double* kappa,
                          const double* theta, const double* sigma, const double* l,
                          const double* mu, const double* T, std::uint32_t m) {
  // Psi(0) = log Phi(0) = 0.
  transform_vector(cirjump_logcf_c, 0.0, out_re, out_im, u_re, u_im, x0, kappa, theta, sigma,
                   l, mu, T, m);
}
