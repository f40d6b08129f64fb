// Argument checks shared by the gateways that work on the uniform grid x_j = j * h.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace gateway {

// Grid points from the COUNT argument: truncated toward zero (badCount outside the
// 32-bit range or NaN); a negative count asks for no points.
inline std::int32_t grid_points(const host::Call& call, int slot) {
  const std::int32_t count = call.count(slot);
  return count < 0 ? 0 : count;
}

// Number of breaks of a vector argument (0 when it holds no elements), kept within the
// signed 32-bit range of the bin indices. A matrix would leave elements past its larger
// dimension unread.
inline std::uint32_t break_count(const host::Call& call, const host::Arg& breaks) {
  call.need_vector(breaks, "the breaks, ascending");
  const std::uint32_t n = breaks.length();
  if (n > 0x7fffffffu)
    call.fail("tooLarge", "%s must have fewer than 2^31 elements.", breaks.name);
  return n;
}

// The coefficients of a curve on n breaks: (n - 1)-by-4, read with the stride n - 1; or
// those 4 (n - 1) values in the same order as one vector, where the host's arrays carry no
// number of dimensions of their own. Any other matrix would be read from the wrong
// places, and values past 4 (n - 1) would go unread.
inline void curve_coefs(const host::Call& call, const host::Arg& coefs, std::uint32_t n,
                        const char* breaks_name) {
  const unsigned long long pieces = static_cast<unsigned long long>(n) - 1;
  const unsigned long long values = 4 * pieces;
  static const char need[] = "must be %llu-by-4 (one row of four coefficients, cubic first, per "
                             "piece of the %u breaks in %s) or those %llu values as one vector";
  call.need_elements(coefs, values, need, pieces, n, breaks_name, values);
  const bool vector = !coefs.strict && (coefs.rows <= 1 || coefs.cols <= 1);
  if (vector ? coefs.numel != values : coefs.rows != pieces || coefs.cols != 4)
    call.fail_shape(coefs, "badShape", need, pieces, n, breaks_name, values);
}

// Breaks and coefficients of a piecewise cubic: at least two breaks and an (n - 1)-by-4
// coefficient matrix. Returns n.
inline std::uint32_t curve_breaks(const host::Call& call, const host::Arg& breaks,
                                  const host::Arg& coefs) {
  const std::uint32_t n = break_count(call, breaks);
  if (n < 2) call.need_elements(breaks, 2, "must have at least two elements");
  curve_coefs(call, coefs, n, breaks.name);
  return n;
}

}  // namespace gateway
