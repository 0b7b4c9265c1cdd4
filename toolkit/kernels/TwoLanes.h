// Two doubles at a time, for the kernels that work in pairs of cells. The
// compiler maps the lanes onto the target's vector registers (SSE2, NEON,
// VSX, WebAssembly SIMD) or, where it has none for doubles, works lane by
// lane. Every operation is the plain one on each lane, so a kernel's proof
// about its lanes holds on every target; where instructions differ from one
// target to another (minimum and maximum with a NaN), the rule is spelt out
// here, and each target's compiler keeps it.
#pragma once

#include <cstdint>
#include <cstring>

typedef double Doubles2 __attribute__((vector_size(16)));
typedef int64_t Masks2 __attribute__((vector_size(16)));  // all ones or all zeros per lane

namespace two_lanes {

inline Doubles2 Load(const double* from)
{
    Doubles2 v;
    std::memcpy(&v, from, sizeof v);
    return v;
}
inline void Store(double* to, Doubles2 v) { std::memcpy(to, &v, sizeof v); }
inline Doubles2 All(double x) { return Doubles2{x, x}; }

inline Masks2 Bits(Doubles2 x) { return reinterpret_cast<Masks2>(x); }
inline Doubles2 FromBits(Masks2 x) { return reinterpret_cast<Doubles2>(x); }
inline Masks2 AllTrue() { return Masks2{-1, -1}; }
inline bool Both(Masks2 m) { return (m[0] & m[1]) != 0; }

inline Doubles2 Select(Masks2 m, Doubles2 yes, Doubles2 no) { return FromBits((m & Bits(yes)) | (~m & Bits(no))); }
inline Doubles2 Abs(Doubles2 x) { return FromBits(Bits(x) & INT64_MAX); }

// v < m ? v : m and v > m ? v : m, lane by lane: m where either is a NaN,
// and where they are equal (so +0 against -0 keeps m). x86's minpd and maxpd
// are exactly this, so SSE2 builds still take one instruction each; other
// targets' own minimum and maximum instructions pass a NaN on instead.
inline Doubles2 Min(Doubles2 v, Doubles2 m) { return Select(v < m, v, m); }
inline Doubles2 Max(Doubles2 v, Doubles2 m) { return Select(v > m, v, m); }

}  // namespace two_lanes
