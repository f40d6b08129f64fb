/*
 * Evaluates M(t) at times read from the caller's matrix and writes each value to the matching cell
 * of out. Timed describes the layout by two strides, so one block routine serves column-major and
 * row-major callers. The serial entry runs block over everything; the two threaded entries reject
 * empty sizes, set the strides and share timed_parallel, which either does the same or splits the
 * names and columns among workers.
 */
#include "transforms/cirjump_timed.h"

#include <cstddef>

#include "parallel/parallel.h"
#include "transforms/cirjump_accurate.h"
#include "transforms/cirjump_mgf.h"
#include "transforms/name_blocks.h"

namespace {

struct Timed {
  const double *x0, *times, *kappa, *theta, *sigma, *l, *mu, *u;
  double* out;
  // Time j of name i at [i * step + rows * j] of TIMES and OUT: step 1 and rows m for
  // the m-by-n column-major matrices of the definition; step n and rows 1 for row-major.
  std::size_t rows;
  // For m = 3 and n = 4, time 2 of name 1 is at 1 * 1 + 3 * 2 = 7 column-major and at 1 * 4 + 1 *
  // 2 = 6 row-major.
  std::size_t step;
  Accuracy accuracy;

  // Names i0 .. i1-1 at columns j_begin .. j_end-1 of TIMES.
  void block(std::int32_t i0, std::int32_t i1, std::int32_t j_begin, std::int32_t j_end) const {
    for (std::int32_t i = i0; i < i1; ++i) {
      double* row = out + static_cast<std::size_t>(i) * step;
      const double* at = times + static_cast<std::size_t>(i) * step;
      // No band: only u == 0 itself (either sign) is answered without the closed form.
      if (u[i] == 0.0) {
        // The times are not read here, so even a NaN time gives 1.0.
        for (std::int32_t j = j_begin; j < j_end; ++j) row[rows * j] = 1.0;
        continue;
      }
      // The choice is given the name's parameters and no times or block bounds, so the blocks of a
      // divided row take the same form.
      const MgfRow r = mgf_row(u[i], kappa[i], theta[i], sigma[i], l[i], mu[i], accuracy);
      const MgfName k = r.accurate ? MgfName{} : mgf_name(kappa[i], theta[i], sigma[i], l[i],
                                                          mu[i], u[i]);
      double t[kMgfChunk], v[kMgfChunk];
      for (std::int32_t j0 = j_begin; j0 < j_end; j0 += kMgfChunk) {
        const int c_n = j_end - j0 < kMgfChunk ? j_end - j0 : kMgfChunk;
        // Gathers strided times into consecutive storage, as mgf_chunk indexes them; 150 columns
        // run as chunks of 64, 64 and 22.
        for (int c = 0; c < c_n; ++c) t[c] = at[rows * (j0 + c)];
        if (r.accurate)
          mgf_accurate(r, u[i], x0[i], kappa[i], theta[i], l[i], mu[i], t, c_n, v);
        else
          mgf_chunk(k, t, c_n, x0[i], v);
        for (int c = 0; c < c_n; ++c) row[rows * (j0 + c)] = v[c];
      }
    }
  }
};

}  // namespace

void cirjump_timed(const double* x0, const double* times, const double* kappa,
                   const double* theta, const double* sigma, const double* l, const double* mu,
                   double* out, const double* u, std::int32_t m, std::int32_t n,
                   Accuracy accuracy) {
  const std::size_t rows = m > 0 ? static_cast<std::size_t>(m) : 0;
  const Timed t{x0, times, kappa, theta, sigma, l, mu, u, out, rows, 1, accuracy};
  t.block(0, m, 0, n);
}

namespace {

// Needs m and n positive, which both callers check first: a negative size would wrap in the cell
// count.
void timed_parallel(const Timed& t, std::int32_t m, std::int32_t n, unsigned workers) {
  // Widened before multiplying: 100000 names by 50000 times is 5e9 cells, past 32 bits.
  const std::uint64_t cells = static_cast<std::uint64_t>(m) * static_cast<std::uint64_t>(n);
  const unsigned w = par::plan(workers, cells, mgf_cells_per_worker);
  if (w <= 1) {
    t.block(0, m, 0, n);
    return;
  }
  // A full unit of 256 columns is four whole chunks, so dividing a long row adds no short chunk
  // inside it.
  for_name_blocks(t, m, n, w);
}

}  // namespace

void cirjump_timed_parallel(const double* x0, const double* times, const double* kappa,
                            const double* theta, const double* sigma, const double* l,
                            const double* mu, double* out, const double* u, std::int32_t m,
                            std::int32_t n, Accuracy accuracy, unsigned workers) {
  if (m <= 0 || n <= 0) return;
  const Timed t{x0, times, kappa, theta, sigma, l, mu, u, out, static_cast<std::size_t>(m), 1,
                accuracy};
  timed_parallel(t, m, n, workers);
}

void cirjump_timed_rows_parallel(const double* x0, const double* times, const double* kappa,
                                 const double* theta, const double* sigma, const double* l,
                                 const double* mu, double* out, const double* u, std::int32_t m,
                                 std::int32_t n, Accuracy accuracy, unsigned workers) {
  if (m <= 0 || n <= 0) return;
  // Rows 1 and step n make a name's times contiguous, the reverse of the column-major entry.
  const Timed t{x0,  times, kappa, theta, sigma, l, mu, u, out, 1, static_cast<std::size_t>(n),
                accuracy};
  timed_parallel(t, m, n, workers);
}
