// Argument checks shared by the default-count distributions: a portfolio of n names,
// n = columns of W, with a loading in A for each.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace gateway {

// The names of W (its columns), after checking W and A each hold one value per name.
inline std::uint32_t portfolio_names(const host::Call& call, const host::Arg& a,
                                     const host::Arg& w) {
  const std::uint32_t n = w.cols;
  call.need_elements(w, n, "%s: W must have at least as many elements as columns.",
                     call.function());
  call.need_elements(a, n, "%s: A must have at least as many elements as W has columns.",
                     call.function());
  return n;
}

}  // namespace gateway
