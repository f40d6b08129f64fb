#include "transforms/cirjump_cf.h"

#include <cmath>
#include <complex>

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

// (1 - e^-x) / x and (x - 1 + e^-x) / x^2, continuous through x = 0; the second by its
// series where the direct form cancels.
double phi1(double x) { return x == 0.0 ? 1.0 : -std::expm1(-x) / x; }

double phi2(double x) {
  if (std::fabs(x) >= 1.0) return (x + std::expm1(-x)) / (x * x);
  double term = 0.5, sum = 0.0;  // (-x)^n / (n + 2)!
  for (int n = 0; n < 26; ++n) {
    sum += term;
    term *= -x / (n + 3);
  }
  return sum;
}

// log(1 + w) - w, by its series near zero where the difference cancels.
std::complex<double> log1p_minus(std::complex<double> w) {
  if (std::abs(w) >= 0.5) return std::log(1.0 + w) - w;
  std::complex<double> power = w * w, sum = 0.0;
  for (int n = 2; n < 64; ++n) {
    sum += (n % 2 == 0 ? -1.0 : 1.0) * power / double(n);
    power *= w;
  }
  return sum;
}

// The exponent of the model with sigma = 0, a deterministic intensity with jumps:
// beta' = u - kappa beta and alpha' = kappa theta beta + l (1 / (1 - mu beta) - 1) solve to
//   beta  = u T phi1(kappa T),
//   alpha = kappa theta u T^2 phi2(kappa T)
//           + l (c kappa T phi2(kappa T) + log1p_minus(-c phi1(kappa T))) / (kappa - mu u),
// with c = mu u T (at kappa = mu u, where the quotient is 0 / 0, its limit). No step
// divides by sigma, kappa or u, and the jump term meets no branch cut from t = 0 to T.
void exponent_without_volatility(double* o_re, double* o_im, double ure, double uim, double x0,
                                 double kappa, double theta, double l, double mu, double T) {
  const std::complex<double> u(ure, uim);
  const double x = kappa * T, p1 = phi1(x), p2 = phi2(x);
  std::complex<double> psi = u * (T * p1 * x0) + u * (kappa * theta * T * T * p2);
  if (l != 0.0 && mu != 0.0) {
    const std::complex<double> c = mu * T * u, pole = kappa - mu * u;
    if (pole == 0.0)  // mu beta = 1 - e^(-kappa t): the integrand is e^(kappa t) - 1
      psi += l * T * x * phi2(-x);
    else
      psi += l * (c * (x * p2) + log1p_minus(-c * p1)) / pole;
  }
  *o_re = psi.real();
  *o_im = psi.imag();
}

// With sigma = 0 the steps above divide by zero (d1 = 0, so the first coefficient is
// -(c1 + d1) kappa theta / 0) and give NaN, although the model is sound there. The same
// happens with sigma > 0 whenever 2 sigma^2 u is lost against kappa^2 in g: for a real u
// when it is below rounding, for a complex u when the angle of kappa^2 - 2 sigma^2 u is
// below the resolution of acos near 1 (about 1.5e-8), and g comes out exactly kappa. There
// the volatility's effect is beyond what the steps resolve, and where that NaN or
// infinity comes from finite inputs the exponent is the sigma = 0 model's own closed form.
// Taking the steps at a floor such as 1e-5 instead is no remedy: there the logarithms'
// arguments sit within rounding of the positive real axis, and the results are NaN or far
// from the model. Every input whose steps give a finite value keeps that value.
void exponent_at(double* o_re, double* o_im, const double* u_re, const double* u_im,
                 const double* x0, const double* kappa, const double* theta,
                 const double* sigma, const double* l, const double* mu, const double* T) {
  const bool volatility_lost =
      exponent(o_re, o_im, *u_re, *u_im, *x0, *kappa, *theta, *sigma, *l, *mu, *T);
  if (std::isfinite(*o_re) && std::isfinite(*o_im)) return;
  if (!(*sigma * *sigma == 0.0) && !volatility_lost) return;
  const double in[] = {*u_re, *u_im, *x0, *kappa, *theta, *sigma, *l, *mu, *T};
  for (double v : in)
    if (!std::isfinite(v)) return;
  exponent_without_volatility(o_re, o_im, *u_re, *u_im, *x0, *kappa, *theta, *l, *mu, *T);
}

}  // namespace

void cirjump_logcf_c(double* out_re, double* out_im, const double* u_re, const double* u_im,
                     const double* x0, const double* kappa, const double* theta,
                     const double* sigma, const double* l, const double* mu, const double* T) {
  double o_re, o_im;
  exponent_at(&o_re, &o_im, u_re, u_im, x0, kappa, theta, sigma, l, mu, T);
  *out_re = o_re;
  *out_im = o_im;
}

void cirjump_cf_c(double* out_re, double* out_im, const double* u_re, const double* u_im,
                  const double* x0, const double* kappa, const double* theta,
                  const double* sigma, const double* l, const double* mu, const double* T) {
  double o_re, o_im;
  exponent_at(&o_re, &o_im, u_re, u_im, x0, kappa, theta, sigma, l, mu, T);
  exp_c(out_re, out_im, o_re, o_im);
}
