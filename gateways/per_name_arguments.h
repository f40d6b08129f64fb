// Argument reading shared by the per-name transforms: one name per row of X0, and every
// other per-name vector holding at least that many elements.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace gateway {

// Names come from the rows of X0, a column; an X0 with rows but no columns holds no names.
inline std::uint32_t name_count(const host::Call& call, const host::Arg& x0) {
  call.need_column(x0, "an m-by-1 column", "one initial intensity per name");
  return x0.empty() ? 0 : x0.rows;
}

// Data of a per-name vector, after checking it covers all m names.
inline const double* per_name(const host::Call& call, int slot, const char* name, std::uint32_t m) {
  const host::Arg a = call.input(slot, name);
  call.need_elements(a, m, "must have at least %u elements, one per row of X0", m);
  return a.re;
}

}  // namespace gateway
