// The transform's exponent Psi(u) = alpha + beta x0 of E[exp(u * integral of X over [0, T])]
// written so that no step cancels, and the a-priori test of when the defined steps need it.
//
// The defined steps lose digits in three places: d1 = (g - kappa)/2u and the first
// coefficient -2 kappa theta / sigma^2 when 2 sigma^2 u is small against kappa^2, the jump
// coefficient 2 l mu P / (a (mu P - sigma^2)) near its singular set mu P = sigma^2, and
// the logarithms of numbers near 1 whose angle comes from acos. The form below has none of
// them; the guard estimates from the inputs alone how far the defined steps can be off.
#pragma once

#include "transforms/accuracy.h"

// Psi(u) with sigma^2 given as s2 (the real-argument transforms pass their floored value).
// Uses the C library (exp, expm1, log1p, atan2, sin, cos); nothing divides by sigma^2, by
// g or by the jump coefficient's denominator, and sigma = 0 needs no case of its own.
void cirjump_exponent_accurate(double* out_re, double* out_im, double u_re, double u_im,
                               double x0, double kappa, double theta, double s2, double l,
                               double mu, double T);

// The same for a real u of the real-argument transforms: +infinity from the explosion
// time on (where the expectation is infinite), below it the finite value, also for
// u > kappa^2 / (2 s2) where g is imaginary.
double cirjump_exponent_accurate_real(double u, double x0, double kappa, double theta,
                                      double s2, double l, double mu, double t);

// Whether the defined steps of the complex transforms may be off by more than 1e-9 in
// Psi at this element, or (on the imaginary axis within 1e-3 of the origin) by more than
// Re Psi itself. Uses only +, -, *, / and sqrt, which IEEE arithmetic rounds the
// same on every build, so every build switches on the same elements. Only inputs inside
// the model (finite, kappa > 0, theta, x0, l, mu, T >= 0, Re u <= 0) are ever switched.
bool cirjump_defined_untrusted(double u_re, double u_im, double x0, double kappa, double theta,
                               double sigma, double l, double mu, double T);

// The same for one name of the real-argument transforms at every time, with s the floored
// volatility they use (for a real u the logarithms' angles are exact and what remains
// does not grow with the time). Only u below kappa^2 / (2 s^2) is ever switched.
bool cirjump_mgf_untrusted(double u, double kappa, double theta, double s, double l,
                           double mu);

// How one name's row of the real-argument transforms is computed: by the defined steps
// (mgf_name, mgf_chunk of transforms/cirjump_mgf.h), or by the cancellation-free form at
// s2 = s^2, with s the floored volatility in the defined mode (a name the guard above does
// not trust) and sigma itself with full accuracy.
struct MgfRow {
  bool accurate;
  double s2;
};
MgfRow mgf_row(double u, double kappa, double theta, double sigma, double l, double mu,
               Accuracy accuracy);

// V at the n times t[c] of one name by the cancellation-free form.
void mgf_accurate(const MgfRow& r, double u, double x0, double kappa, double theta, double l,
                  double mu, const double* t, int n, double* v);
