// Argument checks shared by the gateways that work on the uniform grid x_j = j * h.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace gateway {

// Grid points from the COUNT argument: truncated toward zero (badCount outside the
// 32-bit range or NaN); a negative count asks for no points.
inline std::int32_t grid_points(const host::Call& call, int slot) {
  const std::int32_t count = call.count(slot, "COUNT");
  return count < 0 ? 0 : count;
}

// Number of breaks of a vector argument (0 when it holds no elements), kept within the
// signed 32-bit range of the bin indices.
inline std::uint32_t break_count(const host::Call& call, const host::Arg& breaks) {
  const std::uint32_t n = breaks.length();
  if (n > 0x7fffffffu)
    call.fail("tooLarge", "%s: %s must have fewer than 2^31 elements.", call.function(),
              breaks.name);
  return n;
}

// Breaks and coefficients of a piecewise cubic: at least two breaks and 4 (n - 1)
// coefficients, read with the stride n - 1. Returns n.
inline std::uint32_t curve_breaks(const host::Call& call, const host::Arg& breaks,
                                  const host::Arg& coefs) {
  const std::uint32_t n = break_count(call, breaks);
  if (n < 2)
    call.fail("tooShort", "%s: %s must have at least two elements.", call.function(),
              breaks.name);
  const std::uint64_t need = 4 * (static_cast<std::uint64_t>(n) - 1);
  call.need_elements(coefs, need, "%s: %s must have at least %llu elements, 4 per piece of %s.",
                     call.function(), coefs.name, static_cast<unsigned long long>(need),
                     breaks.name);
  return n;
}

}  // namespace gateway
