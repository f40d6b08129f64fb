// Unconditional distribution of the number of defaults by Gauss-Legendre quadrature of
// the banded conditional distribution (banded_default_pmf) over the common factor, normalised
// to sum to 1.
//
// Interval j = 0..nbreaks-2 is [breaks[j], breaks[j+1]]; dens[i + npts * j] is the
// weight of node i of interval j; npts = 2..5 selects the rule. Any other npts, no
// interval or a zero total weight gives NaN everywhere (0 / 0). dist is n + 1 doubles,
// zero on entry. Scratch: p of n doubles, cond of n + 1 (contents on entry irrelevant).
//
// Accuracy::defined takes exp(-y), y = a x, from its fourth-order Taylor polynomial below
// y = 0.1 (the defined steps); Accuracy::full takes the exponential for every y, which
// removes the polynomial's floor (about 5e-8 in total variation) from the result.
#pragma once

#include <cstdint>

#include "transforms/accuracy.h"

void quadrature_default_pmf(double* dist, const double* a, const double* w, const double* breaks,
                            const double* dens, std::uint32_t n, std::uint32_t nbreaks,
                            std::uint32_t npts, double* p, double* cond, Accuracy accuracy);

// The npts-point rule on [-1, 1], nodes ascending, each weight at its node's position;
// false (and no rule) for npts outside 2..5.
bool gauss_legendre_rule(std::uint32_t npts, const double** nodes, const double** weights);

// The same with the conditional distributions of different nodes computed at once on up
// to `workers` threads, then added into dist node by node in the order above, so the sums
// and every bit of the result are the same for every worker count.
//
// quadrature_default_pmf_workers gives the worker count for a call (requested: 1 the calling
// thread only, 0 one per hardware thread), quadrature_default_pmf_scratch the doubles of
// scratch that count needs (2n + 1 for one worker, as quadrature_default_pmf takes), and
// quadrature_default_pmf_parallel runs it with exactly that scratch: it allocates nothing.
unsigned quadrature_default_pmf_workers(unsigned requested, std::uint32_t n, std::uint32_t nbreaks,
                                        std::uint32_t npts);
std::uint64_t quadrature_default_pmf_scratch(std::uint32_t n, std::uint32_t nbreaks,
                                             std::uint32_t npts, unsigned workers);
void quadrature_default_pmf_parallel(double* dist, const double* a, const double* w,
                                     const double* breaks, const double* dens, std::uint32_t n,
                                     std::uint32_t nbreaks, std::uint32_t npts, double* scratch,
                                     Accuracy accuracy, unsigned workers);
