#include "transforms/cirjump_cf.h"

#include <cmath>

#include "transforms/cirjump_accurate.h"
#include "transforms/cirjump_guard.h"
#include "transforms/complex_ops.h"

using namespace cplx;

namespace {

// log(n / (c + d)): the logarithm both terms of alpha take, three operations in this order.
void log_ratio(double* o_re, double* o_im, double n_re, double n_im, double c_re, double c_im,
               double d_re, double d_im) {
  add(o_re, o_im, c_re, c_im, d_re, d_im);
  a_div_b(o_re, o_im, n_re, n_im, *o_re, *o_im);
  log_c(o_re, o_im, *o_re, *o_im);
}

// alpha(u) + beta(u) * x0. Every line is one operation in a fixed order; the grouping of
// the real products (s2 * -2, kappa*kappa + z.re, kappa*theta, (kappa*theta)*T, l*T) is
// part of the result. Values that are equal in exact arithmetic (r and -g, the first
// coefficient and -2*kappa*theta/sigma^2) are used as computed, never simplified.
// Returns whether g came out exactly kappa: then d1 = 0, y = 0 and the result is NaN.
bool exponent(double* o_re, double* o_im, double ure, double uim, double x0, double kappa,
              double theta, double sigma, double l, double mu, double T) {
  const double s2 = sigma * sigma;

  double z_re, z_im;  // kappa^2 - 2 sigma^2 u
  mult(&z_re, &z_im, s2 * (-2.0), 0.0, ure, uim);
  z_re = kappa * kappa + z_re;

  double g_re, g_im;
  sqrt_c(&g_re, &g_im, z_re, z_im);

  const double w_re = ure + ure, w_im = uim + uim;  // 2u

  double c1_re, c1_im;  // (kappa + g) / 2u
  add(&c1_re, &c1_im, kappa, 0.0, g_re, g_im);
  a_div_b(&c1_re, &c1_im, c1_re, c1_im, w_re, w_im);

  double d1_re, d1_im;  // (g - kappa) / 2u
  add(&d1_re, &d1_im, -kappa, 0.0, g_re, g_im);
  a_div_b(&d1_re, &d1_im, d1_re, d1_im, w_re, w_im);

  double t_re, t_im;
  mult(&t_re, &t_im, w_re, w_im, c1_re, c1_im);
  t_re = t_re - kappa;
  mult(&t_re, &t_im, d1_re, d1_im, t_re, t_im);

  double s_re, s_im;
  mult(&s_re, &s_im, kappa, 0.0, c1_re, c1_im);
  s_re = s_re - s2;

  add(&t_re, &t_im, t_re, t_im, s_re, s_im);

  double r_re, r_im;  // -g in exact arithmetic; the computed value is the one used
  add(&s_re, &s_im, -c1_re, -c1_im, -d1_re, -d1_im);
  a_div_b(&r_re, &r_im, t_re, t_im, s_re, s_im);

  double d2_re, d2_im;  // (d1 + mu) / c1
  add(&d2_re, &d2_im, d1_re, d1_im, mu, 0.0);
  a_div_b(&d2_re, &d2_im, d2_re, d2_im, c1_re, c1_im);

  double q_re, q_im;
  a_div_b(&q_re, &q_im, d1_re, d1_im, c1_re, c1_im);

  double c2_re, c2_im;  // 1 - mu / c1
  a_div_b(&c2_re, &c2_im, -mu, 0.0, c1_re, c1_im);
  c2_re = c2_re + 1.0;

  double e_re, e_im;  // exp(r T)
  mult(&e_re, &e_im, r_re, r_im, T, 0.0);
  exp_c(&e_re, &e_im, e_re, e_im);

  double D_re, D_im;  // c1 + d1 e
  mult(&D_re, &D_im, d1_re, d1_im, e_re, e_im);
  add(&D_re, &D_im, D_re, D_im, c1_re, c1_im);

  double y_re, y_im;
  mult(&y_re, &y_im, r_re, r_im, c1_re, c1_im);
  mult(&y_re, &y_im, y_re, y_im, d1_re, d1_im);

  const double kt = kappa * theta;

  double A_re, A_im;
  add(&A_re, &A_im, -c1_re, -c1_im, -d1_re, -d1_im);
  mult(&A_re, &A_im, A_re, A_im, kt, 0.0);
  a_div_b(&A_re, &A_im, A_re, A_im, y_re, y_im);

  double k_re, k_im;
  log_ratio(&k_re, &k_im, D_re, D_im, c1_re, c1_im, d1_re, d1_im);
  mult(&A_re, &A_im, A_re, A_im, k_re, k_im);

  a_div_b(&k_re, &k_im, kt * T, 0.0, c1_re, c1_im);
  add(&A_re, &A_im, A_re, A_im, k_re, k_im);

  inverse(&k_re, &k_im, c2_re, c2_im);
  k_re = k_re - 1.0;
  mult(&k_re, &k_im, k_re, k_im, l * T, 0.0);
  add(&A_re, &A_im, A_re, A_im, k_re, k_im);

  double f_re, f_im;
  mult(&f_re, &f_im, r_re, r_im, c2_re, c2_im);
  mult(&f_re, &f_im, f_re, f_im, d2_re, d2_im);

  double h_re, h_im;
  mult(&h_re, &h_im, d2_re, d2_im, e_re, e_im);
  add(&h_re, &h_im, h_re, h_im, c2_re, c2_im);

  mult(&k_re, &k_im, q_re, q_im, c2_re, c2_im);
  add(&k_re, &k_im, k_re, k_im, -d2_re, -d2_im);
  mult(&k_re, &k_im, k_re, k_im, l, 0.0);
  a_div_b(&k_re, &k_im, k_re, k_im, f_re, f_im);

  double j_re, j_im;
  log_ratio(&j_re, &j_im, h_re, h_im, c2_re, c2_im, d2_re, d2_im);
  mult(&k_re, &k_im, k_re, k_im, j_re, j_im);
  add(&A_re, &A_im, A_re, A_im, k_re, k_im);  // alpha(u)

  double B_re, B_im;  // beta(u) = (1 - e) / D
  add(&B_re, &B_im, 1.0, 0.0, -e_re, -e_im);
  a_div_b(&B_re, &B_im, B_re, B_im, D_re, D_im);

  mult(o_re, o_im, B_re, B_im, x0, 0.0);
  add(o_re, o_im, *o_re, *o_im, A_re, A_im);
  return g_re == kappa && g_im == 0.0;
}

// The defined steps where they can be trusted to 1e-9 in Psi, the cancellation-free form
// elsewhere (a choice made from the inputs alone, the same on every build).
//
// With sigma = 0 the steps divide by zero (d1 = 0, so the first coefficient is
// -(c1 + d1) kappa theta / 0) and give NaN, although the model is sound there. The same
// happens with sigma > 0 whenever 2 sigma^2 u is lost against kappa^2 in g: for a real u
// when it is below rounding, for a complex u when the angle of kappa^2 - 2 sigma^2 u is
// below the resolution of acos near 1 (about 1.5e-8), and g comes out exactly kappa.
// Inside the model the guard takes all of these; outside it (Re u > 0, kappa <= 0, ...),
// where that NaN or infinity comes from finite inputs, the cancellation-free form is the
// answer too. Every other input keeps the steps' value.
void exponent_step(double* o_re, double* o_im, const double* u_re, const double* u_im,
                   const double* x0, const double* kappa, const double* theta,
                   const double* sigma, const double* l, const double* mu, const double* T,
                   bool quick) {
  // The quick test first (most elements of realistic inputs pass it); the same decision
  // as cirjump_defined_untrusted, which runs it again before its estimate.
  if (!quick &&
      cirjump_defined_untrusted(*u_re, *u_im, *x0, *kappa, *theta, *sigma, *l, *mu, *T)) {
    cirjump_exponent_accurate(o_re, o_im, *u_re, *u_im, *x0, *kappa, *theta, *sigma * *sigma,
                              *l, *mu, *T);
    return;
  }
  const bool volatility_lost =
      exponent(o_re, o_im, *u_re, *u_im, *x0, *kappa, *theta, *sigma, *l, *mu, *T);
  if (std::isfinite(*o_re) && std::isfinite(*o_im)) return;
  if (!(*sigma * *sigma == 0.0) && !volatility_lost) return;
  const double in[] = {*u_re, *u_im, *x0, *kappa, *theta, *sigma, *l, *mu, *T};
  for (double v : in)
    if (!std::isfinite(v)) return;
  cirjump_exponent_accurate(o_re, o_im, *u_re, *u_im, *x0, *kappa, *theta, *sigma * *sigma, *l,
                            *mu, *T);
}

void exponent_at(double* o_re, double* o_im, const double* u_re, const double* u_im,
                 const double* x0, const double* kappa, const double* theta,
                 const double* sigma, const double* l, const double* mu, const double* T) {
  exponent_step(o_re, o_im, u_re, u_im, x0, kappa, theta, sigma, l, mu, T,
                guard::quick_test(*u_re, *u_im, *x0, *kappa, *theta, *sigma, *l, *mu, *T));
}

}  // namespace

void cirjump_logcf_step(double* out_re, double* out_im, const double* u_re, const double* u_im,
                        const double* x0, const double* kappa, const double* theta,
                        const double* sigma, const double* l, const double* mu,
                        const double* T, bool quick) {
  double o_re, o_im;
  exponent_step(&o_re, &o_im, u_re, u_im, x0, kappa, theta, sigma, l, mu, T, quick);
  *out_re = o_re;
  *out_im = o_im;
}

void cirjump_cf_step(double* out_re, double* out_im, const double* u_re, const double* u_im,
                     const double* x0, const double* kappa, const double* theta,
                     const double* sigma, const double* l, const double* mu, const double* T,
                     bool quick) {
  double o_re, o_im;
  exponent_step(&o_re, &o_im, u_re, u_im, x0, kappa, theta, sigma, l, mu, T, quick);
  exp_c(out_re, out_im, o_re, o_im);
}

void cirjump_logcf(double* out_re, double* out_im, const double* u_re, const double* u_im,
                   const double* x0, const double* kappa, const double* theta,
                   const double* sigma, const double* l, const double* mu, const double* T) {
  double o_re, o_im;
  exponent_at(&o_re, &o_im, u_re, u_im, x0, kappa, theta, sigma, l, mu, T);
  *out_re = o_re;
  *out_im = o_im;
}

void cirjump_cf(double* out_re, double* out_im, const double* u_re, const double* u_im,
                const double* x0, const double* kappa, const double* theta,
                const double* sigma, const double* l, const double* mu, const double* T) {
  double o_re, o_im;
  exponent_at(&o_re, &o_im, u_re, u_im, x0, kappa, theta, sigma, l, mu, T);
  exp_c(out_re, out_im, o_re, o_im);
}

void cirjump_logcf_full(double* out_re, double* out_im, const double* u_re, const double* u_im,
                        const double* x0, const double* kappa, const double* theta,
                        const double* sigma, const double* l, const double* mu,
                        const double* T) {
  cirjump_exponent_accurate(out_re, out_im, *u_re, *u_im, *x0, *kappa, *theta, *sigma * *sigma,
                            *l, *mu, *T);
}

void cirjump_cf_full(double* out_re, double* out_im, const double* u_re, const double* u_im,
                     const double* x0, const double* kappa, const double* theta,
                     const double* sigma, const double* l, const double* mu, const double* T) {
  double o_re, o_im;
  cirjump_exponent_accurate(&o_re, &o_im, *u_re, *u_im, *x0, *kappa, *theta, *sigma * *sigma,
                            *l, *mu, *T);
  *out_re = std::exp(o_re) * std::cos(o_im);
  *out_im = std::exp(o_re) * std::sin(o_im);
}
