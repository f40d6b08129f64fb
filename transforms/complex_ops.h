// Scalar complex operations on pairs of doubles. Each result goes through two output
// locations, real part first; operands are taken by value, so an output may be the very
// storage an operand came from. The order of every step and the branch choices of the
// square root and the logarithm are part of the transforms' results: a library complex
// type must not stand in for them.
#pragma once

#include <cmath>

namespace cplx {

inline void add(double* out_re, double* out_im, double a, double b, double c, double d) {
  *out_re = a + c;
  *out_im = b + d;
}

// Zero parts are not special: a real factor enters as (x, 0) and its zero products count.
inline void mult(double* out_re, double* out_im, double a, double b, double c, double d) {
  const double re = (a * c) - (b * d);
  const double im = (a * d) + (c * b);
  *out_re = re;
  *out_im = im;
}

// No scaling against overflow or underflow: the squares are formed as they are.
inline void norm(double* out_re, double* out_im, double a, double b) {
  *out_re = std::sqrt(a * a + b * b);
  *out_im = 0.0;
}

// The squared modulus comes from the rounded modulus, not from a*a + b*b.
inline void inverse(double* out_re, double* out_im, double a, double b) {
  double n, unused;
  norm(&n, &unused, a, b);
  const double s = n * n;
  *out_re = a / s;
  *out_im = (-b) / s;
}

// Division only ever goes through the reciprocal.
inline void a_div_b(double* out_re, double* out_im, double a, double b, double c, double d) {
  double e, f;
  inverse(&e, &f, c, d);
  mult(out_re, out_im, a, b, e, f);
}

// The angle comes from acos, so it lies in [0, pi]; b = -0.0 counts as non-negative.
inline void log_c(double* out_re, double* out_im, double a, double b) {
  double n, unused;
  norm(&n, &unused, a, b);
  const double phi = std::acos(a / n);
  *out_re = std::log(n);
  *out_im = b < 0 ? -phi : phi;
}

inline void exp_c(double* out_re, double* out_im, double a, double b) {
  const double m = std::exp(a);
  *out_re = std::cos(b) * m;
  *out_im = std::sin(b) * m;
}

// The reflection for b < 0 uses 4*pi written to 16 significant digits, 12.56637061435916,
// seven units in the last place below the double nearest 4*pi: results with b < 0 carry
// that offset, by definition.
inline void sqrt_c(double* out_re, double* out_im, double a, double b) {
  double n, unused;
  norm(&n, &unused, a, b);
  double phi = std::acos(a / n);
  if (b < 0) phi = 12.56637061435916 - phi;
  const double r = std::sqrt(n);
  const double h = phi * 0.5;
  *out_re = std::cos(h) * r;
  *out_im = std::sin(h) * r;
}

}  // namespace cplx
