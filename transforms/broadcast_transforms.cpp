/*
 * Runs the transforms over elements whose arguments each advance by their own stride. The three
 * entry points share one pattern: plan a worker count from the amount of work, then hand index
 * ranges to a loop body that picks out element k's arguments and calls the per-name transform for
 * that element alone. The complex transform has a shortcut for parameters that do not vary. An
 * element's result goes only to its own output slot or row, so the loop bodies share no mutable
 * state.
 */
#include "transforms/broadcast_transforms.h"

#include <cstddef>

#include "parallel/parallel.h"
#include "transforms/cirjump_quarterly.h"
#include "transforms/cirjump_timed.h"
#include "transforms/name_blocks.h"
#include "transforms/quarter_grid.h"

namespace {

inline const double* at(StridedIn s, std::uint64_t k) {
  return s.at + static_cast<std::ptrdiff_t>(k) * s.stride;
}

// Tests strides, not values: equal parameters stored with a nonzero stride take the element loop.
// p.u is left out because the complex transform receives its u separately.
bool shared_parameters(const BroadcastParams& p) {
  return p.x0.stride == 0 && p.kappa.stride == 0 && p.theta.stride == 0 &&
         p.sigma.stride == 0 && p.l.stride == 0 && p.mu.stride == 0 && p.T.stride == 0;
}

}  // namespace

void cirjump_cf_broadcast(Strided out_re, Strided out_im, StridedIn u_re, StridedIn u_im,
                          const BroadcastParams& p, std::uint64_t count, bool log_form,
                          Accuracy accuracy, unsigned workers) {
  auto* vector = log_form ? cirjump_logcf_vector : cirjump_cf_vector;
  // One parameter set for every u: the vector call itself, which shares out its elements.
  if (shared_parameters(p) && count <= 0xffffffffu) {
    // The cast loses nothing here, since larger counts go to the loop below; 4294967296 would
    // become 0.
    vector(out_re, out_im, u_re, u_im, p.x0.at, p.kappa.at, p.theta.at, p.sigma.at, p.l.at,
           p.mu.at, p.T.at, static_cast<std::uint32_t>(count), accuracy, workers);
    return;
  }
  const unsigned w = par::plan(workers, count, cirjump_elements_per_worker);
  auto body = [&](std::size_t begin, std::size_t end, unsigned) {
    for (std::size_t k = begin; k < end; ++k) {
      const std::ptrdiff_t o = static_cast<std::ptrdiff_t>(k);
      // With a count of 1 the strides are never needed, hence 0, and the last argument asks for
      // one worker because this already runs inside a parallel range.
      vector({out_re.at + o * out_re.stride, 0}, {out_im.at + o * out_im.stride, 0},
             {at(u_re, k), 0}, {at(u_im, k), 0}, at(p.x0, k), at(p.kappa, k), at(p.theta, k),
             at(p.sigma, k), at(p.l, k), at(p.mu, k), at(p.T, k), 1, accuracy, 1);
    }
  };
  par::for_ranges(w, count, par::chunk_for(w, count, 64), body);
}

void cirjump_timed_broadcast(double* out, const BroadcastParams& p, std::uint64_t count,
                             Accuracy accuracy, unsigned workers) {
  const unsigned w = par::plan(workers, count, mgf_cells_per_worker / 4);
  auto body = [&](std::size_t begin, std::size_t end, unsigned) {
    for (std::size_t k = begin; k < end; ++k)
      cirjump_timed(at(p.x0, k), at(p.T, k), at(p.kappa, k), at(p.theta, k), at(p.sigma, k),
                      at(p.l, k), at(p.mu, k), out + k, at(p.u, k), 1, 1, accuracy);
  };
  par::for_ranges(w, count, par::chunk_for(w, count, 64), body);
}

void cirjump_quarterly_broadcast(double* out, const BroadcastParams& p, std::uint64_t count,
                                 std::int32_t ncols, Accuracy accuracy, unsigned workers) {
  // Must come before the conversion to unsigned and the division by cols below: a negative count
  // would turn huge and zero would divide by zero.
  if (ncols <= 0) return;
  const std::uint64_t cols = static_cast<std::uint64_t>(ncols);
  // Work is measured in cells, not rows, so a few wide rows can count as much as many narrow ones.
  const unsigned w = par::plan(workers, count * cols, mgf_cells_per_worker);
  auto body = [&](std::size_t begin, std::size_t end, unsigned) {
    for (std::size_t k = begin; k < end; ++k) {
      double start;
      // The grid start depends on this element's T, so it is recomputed per row into a local that
      // no other thread sees.
      cirjump_grid_starts(&start, at(p.T, k), 1);
      cirjump_quarterly(at(p.x0, k), &start, at(p.kappa, k), at(p.theta, k), at(p.sigma, k),
                          at(p.l, k), at(p.mu, k), out + k * cols, 1, ncols, at(p.u, k),
                          accuracy);
    }
  };
  // Aims at about 4096 cells a chunk: 20 columns give 204 rows, while 5000 columns give 0, raised
  // to 1 below.
  const std::uint64_t per = 4096 / cols;
  par::for_ranges(w, count, par::chunk_for(w, count, per > 0 ? per : 1), body);
}
