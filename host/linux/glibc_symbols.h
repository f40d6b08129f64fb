/* Forced into every compilation for x86-64 GNU/Linux (see the top-level CMakeLists.txt).
 *
 * A shared object records, for each C-library function it imports, the version that was
 * the default when it was linked. glibc 2.27 and 2.29 gave the math functions below new
 * default versions (the old wrapper's SVID error handling removed) and 2.14 gave memcpy
 * one (the old memcpy also copies overlapping ranges), so a module linked against a
 * current glibc would refuse to load on an older one such as RHEL 8's 2.28. Binding each
 * reference to the oldest version keeps the module loadable down to the oldest glibc that
 * x86-64 has, with the same results: the old math entry points run the same
 * implementation and differ only in how they report errors through errno, which nothing
 * here reads. The packaging test checks that every imported symbol is at its oldest
 * version, so a function added later that is missing from this list is caught there.
 *
 * Only names whose versions differ in error reporting or overlap handling are listed. The
 * threading, timer and dynamic-loading functions that moved into libc in 2.34 are not:
 * their old versions live in other libraries on an older glibc. */
#if defined(__x86_64__) && defined(__linux__)
#define MEX_GLIBC_OLDEST(name) __asm__(".symver " #name "," #name "@GLIBC_2.2.5");
MEX_GLIBC_OLDEST(exp)
MEX_GLIBC_OLDEST(exp2)
MEX_GLIBC_OLDEST(log)
MEX_GLIBC_OLDEST(log2)
MEX_GLIBC_OLDEST(pow)
MEX_GLIBC_OLDEST(expf)
MEX_GLIBC_OLDEST(exp2f)
MEX_GLIBC_OLDEST(logf)
MEX_GLIBC_OLDEST(log2f)
MEX_GLIBC_OLDEST(powf)
MEX_GLIBC_OLDEST(memcpy)
#undef MEX_GLIBC_OLDEST
#endif
