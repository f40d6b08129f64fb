/* Forced into every compilation for x86-64 GNU/Linux (see the top-level CMakeLists.txt).
 *
 * A shared object records, for each C-library function it imports, the version that was
 * the default when it was linked. glibc 2.29 gave exp and log new default versions (the
 * old ones are wrappers with SVID error handling) and 2.14 gave memcpy one (the old
 * memcpy also copies overlapping ranges), so a module linked against a current glibc
 * would refuse to load on an older one such as RHEL 8's 2.28. Each reference is bound to
 * an entry point that glibc has had since 2.15 or earlier and that gives the default
 * version's results bit for bit:
 *   exp     exp@GLIBC_2.2.5; its wrapper only replaces an overflowed or underflowed
 *           result by the same infinity or zero.
 *   log     __log_finite@GLIBC_2.15, the implementation itself without a wrapper. The
 *           wrapper at log@GLIBC_2.2.5 is not bit-identical: for a negative argument it
 *           returns the positive quiet NaN where the implementation returns the
 *           processor's default NaN, whose sign bit is set.
 *   memcpy  memcpy@GLIBC_2.2.5; nothing here copies overlapping ranges.
 *   pthread_create, pthread_join, pthread_attr_setstacksize
 *           @GLIBC_2.2.5: the same functions (2.34 moved them from libpthread into libc
 *           under a new version); on an older glibc they are found in libpthread.so.0,
 *           which the worker-thread layer names as a needed library (an empty stub from
 *           2.34 on). They compute nothing of the results.
 * A newly used function with more than one version is caught by the packaging test
 * (every import at its oldest version); bind it here only after checking its bits
 * against the default version's over every class of argument, NaN and infinities
 * included. */
#if defined(__x86_64__) && defined(__linux__)
__asm__(".symver exp,exp@GLIBC_2.2.5");
__asm__(".symver log,__log_finite@GLIBC_2.15");
__asm__(".symver memcpy,memcpy@GLIBC_2.2.5");
__asm__(".symver pthread_create,pthread_create@GLIBC_2.2.5");
__asm__(".symver pthread_join,pthread_join@GLIBC_2.2.5");
__asm__(".symver pthread_attr_setstacksize,pthread_attr_setstacksize@GLIBC_2.2.5");
#endif
