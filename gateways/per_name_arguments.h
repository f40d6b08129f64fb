// Argument reading shared by the per-name transforms: one name per row of X0, and every
// other per-name vector holding at least that many elements.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace gateway {

// The arguments of both per-name transforms, one name per row of X0.
#define PER_NAME_ARGUMENTS "x0", "kappa", "theta", "sigma", "l", "mu"

// Data of a per-name vector, after checking it covers all m names.
inline const double* per_name(const host::Call& call, int slot, std::uint32_t m) {
  const host::Arg a = call.input(slot, host::Read::vector);
  call.need_length(a, m, "one per row of X0");
  return a.re;
}

// The model parameters of every name, the first six arguments of both per-name
// transforms, checked in their order.
struct NameParameters {
  std::uint32_t m;  // names: the rows of X0
  const double* x0;
  const double* kappa;
  const double* theta;
  const double* sigma;
  const double* l;
  const double* mu;
};

inline NameParameters name_parameters(const host::Call& call) {
  const host::Arg x0 = call.input(0, host::Read::column);
  call.need_column(x0, "an m-by-1 column", "one initial intensity per name");
  // An X0 with rows but no columns holds no names.
  NameParameters p;
  p.m = x0.empty() ? 0 : x0.rows;
  p.x0 = x0.re;
  p.kappa = per_name(call, 1, p.m);
  p.theta = per_name(call, 2, p.m);
  p.sigma = per_name(call, 3, p.m);
  p.l = per_name(call, 4, p.m);
  p.mu = per_name(call, 5, p.m);
  return p;
}

}  // namespace gateway
