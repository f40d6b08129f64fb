// Argument checks shared by the Python layer's batch and broadcast functions: every
// argument comes as rows laid out by the layer (host::Read::rows), one per member of the
// batch or one shared by all.
#pragma once

#include <cstdint>

#include "distributions/portfolio_batch.h"
#include "host/host.h"
#include "transforms/cirjump_cf_vector.h"

namespace gateway {

// Rows for a batch of `batch`: as many as the batch, or one for all.
inline void need_batch(const host::Call& call, const host::Arg& r, std::uint64_t batch) {
  if (r.rows == batch || (r.rows == 1 && r.row_stride == 0)) return;
  call.fail("badShape", "%s must have one row per member of the batch (%llu) or one for all; "
            "it has %u.", r.name, static_cast<unsigned long long>(batch), r.rows);
}

// Rows of n values each.
inline void need_columns(const host::Call& call, const host::Arg& r, std::uint64_t n) {
  if (r.cols != n)
    call.fail("badShape", "%s must have %llu columns; it has %u.", r.name,
              static_cast<unsigned long long>(n), r.cols);
}

inline BatchRows batch_rows(const host::Arg& r) { return {r.re, r.row_stride}; }
inline StridedIn strided(const host::Arg& r) { return {r.re, r.row_stride}; }

}  // namespace gateway
