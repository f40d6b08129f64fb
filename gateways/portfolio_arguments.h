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
  static const char w_shape[] = "a 1-by-n row";
  static const char w_role[] = "one survival term per name";
  call.need_row(w, w_shape, w_role);
  // Columns but no rows: names without survival terms.
  call.need_elements(w, n, "must be %s (%s)", w_shape, w_role);
  call.need_length(a, n, "one per column of W");
  return n;
}

}  // namespace gateway
