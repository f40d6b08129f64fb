# The compile options of every deliverable, stated once in the INTERFACE target mex_flags.
# The project compiles every object with them (kernels, host layer, gateways, and the
# tests and benchmarks that call the kernels), and the Octave package's Makefile is
# generated from this target (packaging/octave), so the two builds cannot drift apart.
#
# Results are defined to the last bit: no contraction into fused multiply-add, no
# value-changing optimisation, IEEE double arithmetic on every target. No exceptions and
# no RTTI, so nothing of the C++ runtime or of the unwinder is linked into a deliverable.
add_library(mex_flags INTERFACE)
target_compile_options(mex_flags INTERFACE -O2 -ffp-contract=off -fno-fast-math
                       -fvisibility=hidden -fno-exceptions -fno-rtti)
# 32-bit x86 computes doubles in SSE2 registers: the x87 unit would carry extended
# precision through intermediate results. Set here as well as in the toolchain, so that
# a CMAKE_CXX_FLAGS given on the command line cannot drop it.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$" OR
   (CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$" AND CMAKE_SIZEOF_VOID_P EQUAL 4))
  target_compile_options(mex_flags INTERFACE -msse2 -mfpmath=sse)
endif()

# Test-side code (the test host, test programs, benchmark drivers, examples) uses
# exceptions and RTTI: each such target links mex_test_code, whose options come after
# mex_flags' on its command line.
add_library(mex_test_code INTERFACE)
target_compile_options(mex_test_code INTERFACE -fexceptions -frtti)
