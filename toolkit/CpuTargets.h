// Functions whose loops run twice as fast with 32-byte vectors are built
// twice, for AVX2 and for plain x86-64, and the loader picks the copy the
// processor can run when the program starts. Defining
// VERDIGRIS_PORTABLE_ONLY builds the plain copy alone, so that tests can
// run it on a processor that would pick the other. Off x86 (WebAssembly)
// there is only the plain copy.
#pragma once

#if defined(VERDIGRIS_PORTABLE_ONLY) || !defined(__x86_64__)
#define VERDIGRIS_AVX2_CLONES
#else
#define VERDIGRIS_AVX2_CLONES gnu::target_clones("avx2", "default")
#endif
