#include "transforms/cirjump_cf_vector.h"

#include <cmath>
#include <cstddef>

#include "parallel/parallel.h"
#include "transforms/cirjump_cf.h"
#include "transforms/cirjump_guard.h"

namespace {

using TransformKernel = void (*)(double*, double*, const double*, const double*, const double*,
                                 const double*, const double*, const double*, const double*,
                                 const double*, const double*);
using StepKernel = void (*)(double*, double*, const double*, const double*, const double*,
                            const double*, const double*, const double*, const double*,
                            const double*, const double*, bool);

// Elements are tested by the guard's quick test this many at a time.
constexpr std::size_t block_elements = 64;

}  // namespace

// The quick test's lanes: two elements to an SSE2 instruction, four to an AVX one where
// the processor has it (Linux and the like, with GCC: Windows builds cannot keep 32-byte
// spills aligned). Both round each lane as the scalar operation, so every build and every
// processor switches on the same elements.
#ifdef __SSE2__
#include <emmintrin.h>
namespace {
namespace lanes2 {
using V = __m128d;
inline V k(double x) { return _mm_set1_pd(x); }
inline V add(V a, V b) { return _mm_add_pd(a, b); }
inline V sub(V a, V b) { return _mm_sub_pd(a, b); }
inline V mul(V a, V b) { return _mm_mul_pd(a, b); }
inline V div(V a, V b) { return _mm_div_pd(a, b); }
inline V sqrt(V a) { return _mm_sqrt_pd(a); }
inline V abs(V a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
inline V max(V a, V b) { return _mm_max_pd(a, b); }
inline V le(V a, V b) { return _mm_cmple_pd(a, b); }
inline V lt(V a, V b) { return _mm_cmplt_pd(a, b); }
inline V gt(V a, V b) { return _mm_cmpgt_pd(a, b); }
inline V ge(V a, V b) { return _mm_cmpge_pd(a, b); }
inline V eq(V a, V b) { return _mm_cmpeq_pd(a, b); }
inline V and_(V a, V b) { return _mm_and_pd(a, b); }
inline V or_(V a, V b) { return _mm_or_pd(a, b); }
inline V andnot(V a, V b) { return _mm_andnot_pd(a, b); }  // b and not a
inline V pick(V m, V a, V b) { return or_(and_(m, a), andnot(m, b)); }
#include "transforms/cirjump_guard_lanes.h"

// 32-bit Windows callers may enter with the stack aligned to 4 bytes only; the values
// spilled here need 16.
#if defined(__i386__)
__attribute__((force_align_arg_pointer))
#endif
std::size_t quick_block(const guard::QuickCall& call, const double* ure, const double* uim,
                        std::size_t n, bool* quick) {
  const Consts c(call);
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const int m = _mm_movemask_pd(quick_lanes(call, c, _mm_loadu_pd(ure + i), _mm_loadu_pd(uim + i)));
    quick[i] = (m & 1) != 0;
    quick[i + 1] = (m & 2) != 0;
  }
  return i;
}
}  // namespace lanes2
}  // namespace

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(_WIN32)
#define CIRJUMP_GUARD_AVX 1
#pragma GCC push_options
#pragma GCC target("avx")
#include <immintrin.h>
namespace {
namespace lanes4 {
using V = __m256d;
inline V k(double x) { return _mm256_set1_pd(x); }
inline V add(V a, V b) { return _mm256_add_pd(a, b); }
inline V sub(V a, V b) { return _mm256_sub_pd(a, b); }
inline V mul(V a, V b) { return _mm256_mul_pd(a, b); }
inline V div(V a, V b) { return _mm256_div_pd(a, b); }
inline V sqrt(V a) { return _mm256_sqrt_pd(a); }
inline V abs(V a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
inline V max(V a, V b) { return _mm256_max_pd(a, b); }
inline V le(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LE_OS); }
inline V lt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OS); }
inline V gt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GT_OS); }
inline V ge(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GE_OS); }
inline V eq(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
inline V and_(V a, V b) { return _mm256_and_pd(a, b); }
inline V or_(V a, V b) { return _mm256_or_pd(a, b); }
inline V andnot(V a, V b) { return _mm256_andnot_pd(a, b); }  // b and not a
inline V pick(V m, V a, V b) { return or_(and_(m, a), andnot(m, b)); }
#include "transforms/cirjump_guard_lanes.h"

std::size_t quick_block(const guard::QuickCall& call, const double* ure, const double* uim,
                        std::size_t n, bool* quick) {
  const Consts c(call);
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const int m =
        _mm256_movemask_pd(quick_lanes(call, c, _mm256_loadu_pd(ure + i), _mm256_loadu_pd(uim + i)));
    for (int j = 0; j < 4; ++j) quick[i + j] = (m >> j & 1) != 0;
  }
  return i;
}
}  // namespace lanes4
}  // namespace
#pragma GCC pop_options
#endif
#endif

#ifdef CIRJUMP_GUARD_AVX
namespace {
const bool has_avx = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") != 0;
}();
}  // namespace
#endif

bool guard::quick_block(const QuickCall& c, const double* ure, const double* uim, std::size_t n,
                        bool* quick, int lanes) {
  bool avx = false, sse2 = false;
#ifdef CIRJUMP_GUARD_AVX
  avx = has_avx && (lanes == 0 || lanes == 4);
#endif
#ifdef __SSE2__
  sse2 = lanes == 0 || lanes == 2;
#endif
  if (lanes != 0 && !avx && !sse2) return false;
  if (!c.in_model) {
    for (std::size_t i = 0; i < n; ++i) quick[i] = false;
    return true;
  }
  std::size_t i = 0;
#ifdef CIRJUMP_GUARD_AVX
  if (avx) i = lanes4::quick_block(c, ure, uim, n, quick);
#endif
#ifdef __SSE2__
  if (sse2) i += lanes2::quick_block(c, ure + i, uim + i, n - i, quick + i);
#endif
  for (; i < n; ++i)
    quick[i] = quick_test(ure[i], uim[i], c.x0, c.kappa, c.theta, c.sigma, c.l, c.mu, c.T);
  return true;
}

namespace {

struct Elements {
  TransformKernel kernel;  // full accuracy: every element through it
  StepKernel step;         // defined: the element step after the quick test
  double origin_re;
  // Inside the near-origin band the defined answer Phi = 1 (Psi = 0) is off by about
  // |Psi| <= |u| E[int X]; where that can pass the guard's tolerance the element takes the
  // cancellation-free form instead: |u| bounded by |Re u| + |Im u|, E[int X] by
  // origin_scale (0 outside the model, where the band keeps its answer).
  double origin_scale;
  Strided out_re, out_im;
  StridedIn u_re, u_im;
  const double *x0, *kappa, *theta, *sigma, *l, *mu, *T;

  void operator()(std::size_t begin, std::size_t end, unsigned) const {
    if (!step) {
      for (std::size_t i = begin; i < end; ++i) {
        const std::ptrdiff_t k = static_cast<std::ptrdiff_t>(i);
        double* o_re = out_re.at + k * out_re.stride;
        double* o_im = out_im.at + k * out_im.stride;
        const double* a = u_re.at + k * u_re.stride;
        const double* b = u_im.at + k * u_im.stride;
        if (*a == 0.0 && *b == 0.0) {
          *o_re = origin_re;
          *o_im = 0.0;
        } else {
          kernel(o_re, o_im, a, b, x0, kappa, theta, sigma, l, mu, T);
        }
      }
      return;
    }
    // The parameters are the call's: what the quick test forms from them alone is formed
    // once here.
    const guard::QuickCall call = guard::quick_call(*x0, *kappa, *theta, *sigma, *l, *mu, *T);
    // Arguments with stride 1 are tested where they lie, others gathered first.
    const bool direct = u_re.stride == 1 && u_im.stride == 1;
    double ga[block_elements], gb[block_elements];
    bool quick[block_elements];
    for (std::size_t i0 = begin; i0 < end; i0 += block_elements) {
      const std::size_t n = end - i0 < block_elements ? end - i0 : block_elements;
      const std::ptrdiff_t k0 = static_cast<std::ptrdiff_t>(i0);
      const double* a = u_re.at + k0;
      const double* b = u_im.at + k0;
      if (!direct) {
        for (std::size_t c = 0; c < n; ++c) {
          const std::ptrdiff_t k = static_cast<std::ptrdiff_t>(i0 + c);
          ga[c] = u_re.at[k * u_re.stride];
          gb[c] = u_im.at[k * u_im.stride];
        }
        a = ga;
        b = gb;
      }
      guard::quick_block(call, a, b, n, quick);
      for (std::size_t c = 0; c < n; ++c) {
        const std::ptrdiff_t k = static_cast<std::ptrdiff_t>(i0 + c);
        double* o_re = out_re.at + k * out_re.stride;
        double* o_im = out_im.at + k * out_im.stride;
        if (cirjump_near_origin(a[c], b[c])) {
          if ((std::fabs(a[c]) + std::fabs(b[c])) * origin_scale > guard::tolerance) {
            kernel(o_re, o_im, a + c, b + c, x0, kappa, theta, sigma, l, mu, T);
            continue;
          }
          *o_re = origin_re;
          *o_im = 0.0;
        } else {
          step(o_re, o_im, a + c, b + c, x0, kappa, theta, sigma, l, mu, T, quick[c]);
        }
      }
    }
  }
};

// Ranges of at least 64 elements: the shared counter is touched once per 25 us or so.
constexpr std::size_t elements_per_range = 64;

// E[int X over [0, T]] = x0 m + (theta + l mu / kappa) (T - m), m = (1 - e^-kappa T) / kappa,
// is at most x0 T + (kappa theta + l mu) T^2 / 2 (m <= T, T - m <= kappa T^2 / 2).
double origin_scale(double x0, double kappa, double theta, double sigma, double l, double mu,
                    double T) {
  if (!guard::in_model(x0, kappa, theta, sigma, l, mu, T)) return 0.0;
  return x0 * T + (kappa * theta + l * mu) * T * T * 0.5;
}

void transform_vector(TransformKernel full, StepKernel step, double origin_re, Strided out_re,
                      Strided out_im, StridedIn u_re, StridedIn u_im, const double* x0,
                      const double* kappa, const double* theta, const double* sigma,
                      const double* l, const double* mu, const double* T, std::uint32_t m,
                      Accuracy accuracy, unsigned workers) {
  const bool defined = accuracy == Accuracy::defined;
  Elements body{full, defined ? step : nullptr, origin_re,
                defined ? origin_scale(*x0, *kappa, *theta, *sigma, *l, *mu, *T) : 0.0,
                out_re, out_im, u_re, u_im, x0, kappa, theta, sigma, l, mu, T};
  const unsigned w = par::plan(workers, m, cirjump_elements_per_worker);
  par::for_ranges(w, m, par::chunk_for(w, m, elements_per_range), body);
}

}  // namespace

void cirjump_cf_vector(Strided out_re, Strided out_im, StridedIn u_re, StridedIn u_im,
                       const double* x0, const double* kappa, const double* theta,
                       const double* sigma, const double* l, const double* mu, const double* T,
                       std::uint32_t m, Accuracy accuracy, unsigned workers) {
  // Elements near the origin, where the kernel is not called, get Phi(0) = 1.
  transform_vector(cirjump_cf_full, cirjump_cf_step, 1.0, out_re, out_im, u_re, u_im, x0,
                   kappa, theta, sigma, l, mu, T, m, accuracy, workers);
}

void cirjump_logcf_vector(Strided out_re, Strided out_im, StridedIn u_re, StridedIn u_im,
                          const double* x0, const double* kappa, const double* theta,
                          const double* sigma, const double* l, const double* mu,
                          const double* T, std::uint32_t m, Accuracy accuracy,
                          unsigned workers) {
  // Elements near the origin, where the kernel is not called, get Psi(0) = log Phi(0) = 0.
  transform_vector(cirjump_logcf_full, cirjump_logcf_step, 0.0, out_re, out_im, u_re, u_im,
                   x0, kappa, theta, sigma, l, mu, T, m, accuracy, workers);
}
