// Records the argument of every C math library call made by a traced copy of the kernels.
// The traced copies are the kernel sources compiled a second time, without math
// builtins, into a library whose math references are wrapped by the linker; the real
// kernels are untouched. The recorded arguments let a floor loop make exactly the calls a
// kernel's definition requires, on the same arguments, and nothing else.
#pragma once

#include <cstddef>
#include <vector>

namespace libm_trace {

enum Kind { SQRT, EXP, LOG, ACOS, SIN, COS, FLOOR, CEIL, N_KINDS };
inline const char* const kind_names[N_KINDS] = {"sqrt", "exp",   "log",  "acos",
                                                "sin",  "cos",   "floor", "ceil"};

struct Trace {
  std::vector<double> args[N_KINDS];
  std::size_t calls() const {
    std::size_t n = 0;
    for (const auto& a : args) n += a.size();
    return n;
  }
};

}  // namespace libm_trace

// Exported by the traced library.
extern "C" {
// Starts recording into trace (nullptr stops it).
void libm_trace_into(libm_trace::Trace* trace);
// Address of the traced copy of a kernel by its name, nullptr if there is none.
void* libm_trace_kernel(const char* name);
}

namespace libm_trace {
template <typename F>
F* kernel(const char* name, F*) {
  return reinterpret_cast<F*>(libm_trace_kernel(name));
}
}  // namespace libm_trace
