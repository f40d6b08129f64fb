// The wrapped math functions and the table of traced kernels. Only the two entry points
// are exported; the traced kernels keep hidden visibility so they never interpose on the
// real ones in the benchmark program.
#include "bench/libm_trace.h"

#include <cstring>

#include "bench/traced_kernels.h"

namespace {
libm_trace::Trace* active = nullptr;

inline double record(libm_trace::Kind k, double x) {
  if (active) active->args[k].push_back(x);
  return x;
}
}  // namespace

extern "C" {
double __real_sqrt(double);
double __real_exp(double);
double __real_log(double);
double __real_acos(double);
double __real_sin(double);
double __real_cos(double);
double __real_floor(double);
double __real_ceil(double);

double __wrap_sqrt(double x) { return __real_sqrt(record(libm_trace::SQRT, x)); }
double __wrap_exp(double x) { return __real_exp(record(libm_trace::EXP, x)); }
double __wrap_log(double x) { return __real_log(record(libm_trace::LOG, x)); }
double __wrap_acos(double x) { return __real_acos(record(libm_trace::ACOS, x)); }
double __wrap_sin(double x) { return __real_sin(record(libm_trace::SIN, x)); }
double __wrap_cos(double x) { return __real_cos(record(libm_trace::COS, x)); }
double __wrap_floor(double x) { return __real_floor(record(libm_trace::FLOOR, x)); }
double __wrap_ceil(double x) { return __real_ceil(record(libm_trace::CEIL, x)); }

__attribute__((visibility("default"))) void libm_trace_into(libm_trace::Trace* trace) {
  active = trace;
}

__attribute__((visibility("default"))) void* libm_trace_kernel(const char* name) {
  for (const auto& k : traced_kernels)
    if (std::strcmp(k.name, name) == 0) return k.address;
  return nullptr;
}
}
