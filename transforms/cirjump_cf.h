// Closed-form transform E[exp(u * integral of X over [0, T])] of a jump-CIR intensity X,
// for one complex argument u, and its exponent: the defined steps, except at elements
// where they cannot be trusted to 1e-9 in the exponent, which take the cancellation-free
// form (the guard of transforms/cirjump_accurate.h). Pointers address one element each: the
// argument's parts and the outputs at element i, the parameters at their first element.
#pragma once

void cirjump_cf(double* out_re, double* out_im, const double* u_re, const double* u_im,
                const double* x0, const double* kappa, const double* theta,
                const double* sigma, const double* l, const double* mu, const double* T);

// The exponent alpha(u) + beta(u) * x0 as assembled from its pieces; its imaginary part
// is not folded into (-pi, pi]. exp_c of it is cirjump_cf, bit for bit.
void cirjump_logcf(double* out_re, double* out_im, const double* u_re, const double* u_im,
                   const double* x0, const double* kappa, const double* theta,
                   const double* sigma, const double* l, const double* mu, const double* T);

// The same, given the outcome of the guard's quick test for this element
// (guard::quick_test of transforms/cirjump_guard.h, which cirjump_cf and cirjump_logcf
// run themselves): the vector steps (transforms/cirjump_cf_vector.h) test their elements in
// blocks, and the values are the same bit for bit.
void cirjump_cf_step(double* out_re, double* out_im, const double* u_re, const double* u_im,
                     const double* x0, const double* kappa, const double* theta,
                     const double* sigma, const double* l, const double* mu, const double* T,
                     bool quick);
void cirjump_logcf_step(double* out_re, double* out_im, const double* u_re, const double* u_im,
                        const double* x0, const double* kappa, const double* theta,
                        const double* sigma, const double* l, const double* mu,
                        const double* T, bool quick);

// Full accuracy: the cancellation-free form for every element (transforms/cirjump_accurate.h),
// sigma = 0 the model without diffusion. The same arguments as above.
void cirjump_cf_full(double* out_re, double* out_im, const double* u_re, const double* u_im,
                     const double* x0, const double* kappa, const double* theta,
                     const double* sigma, const double* l, const double* mu, const double* T);
void cirjump_logcf_full(double* out_re, double* out_im, const double* u_re, const double* u_im,
                        const double* x0, const double* kappa, const double* theta,
                        const double* sigma, const double* l, const double* mu,
                        const double* T);
