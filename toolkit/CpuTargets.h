// Functions whose loops run twice as fast with 32-byte vectors are built
// twice on x86, for AVX2 and for the target's baseline, and each call takes
// the copy the processor can run. The processor is asked once, through the
// compiler's own check (__builtin_cpu_supports), which needs nothing from
// the loader: no ifunc, so the same works with glibc, musl and MinGW.
// Defining VERDIGRIS_PORTABLE_ONLY builds the plain copy alone, so that
// tests can run it on a processor that would pick the other. Elsewhere
// (ARM, POWER, s390x, WebAssembly) there is only the plain copy.
#pragma once

#if (defined(__x86_64__) || defined(__i386__)) && !defined(VERDIGRIS_PORTABLE_ONLY)
#define VERDIGRIS_AVX2_COPY 1
#define VERDIGRIS_AVX2_TARGET gnu::target("avx2")

inline bool ProcessorHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#else
#define VERDIGRIS_AVX2_COPY 0
#endif
