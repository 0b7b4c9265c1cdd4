// SSE2's intrinsics on every target, for the kernels that work two doubles
// at a time. Where the compiler has them (x86, and WebAssembly, whose
// compiler emulates them in its own vector instructions) they are its own;
// elsewhere they are SIMDe's portable code, which gives each intrinsic x86's
// result bit for bit (minpd's and maxpd's choice of the second operand where
// either is a NaN among them). SIMDe's mappings onto other targets' own
// instructions are off: some give other results (NEON's vmaxq_f64 and
// POWER's vec_max pass a NaN on), and the kernels' proofs rest on x86's.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#else
#define SIMDE_NO_NATIVE
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/sse2.h>
#endif
