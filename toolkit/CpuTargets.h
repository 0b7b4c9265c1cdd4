// Functions whose loops run twice as fast with 32-byte vectors are built
// twice on x86, for AVX2 and for the target's baseline, and each call takes
// the copy the processor can run. On x86-64 with glibc the loader picks it
// once, through an ifunc (GCC's target_clones: VERDIGRIS_AVX2_CLONES).
// Where there is no ifunc (MinGW, musl, and 32-bit x86 here), the copy is
// chosen at each call from the compiler's own CPU check, asked once
// (VERDIGRIS_AVX2_COPY: the function is written out for both targets).
// Defining VERDIGRIS_PORTABLE_ONLY builds the plain copy alone, so that
// tests can run it on a processor that would pick the other. Elsewhere
// (ARM, POWER, s390x, WebAssembly) there is only the plain copy.
#pragma once

#include <cstddef>  // for __GLIBC__

#if defined(VERDIGRIS_PORTABLE_ONLY) || !(defined(__x86_64__) || defined(__i386__))
#define VERDIGRIS_AVX2_CLONES 0
#define VERDIGRIS_AVX2_COPY 0
#elif defined(__x86_64__) && defined(__GLIBC__)
#define VERDIGRIS_AVX2_CLONES 1
#define VERDIGRIS_AVX2_COPY 0
#else
#define VERDIGRIS_AVX2_CLONES 0
#define VERDIGRIS_AVX2_COPY 1
#endif

#if VERDIGRIS_AVX2_COPY
inline bool ProcessorHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif
