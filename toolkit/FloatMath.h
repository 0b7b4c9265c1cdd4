// The program's arithmetic: intermediates carry a 64-bit mantissa (x87
// extended) and round to nearest; a value is rounded to double, or to single,
// when it is stored. Division by zero, invalid operations and overflow are
// faults and raise the toolkit's errors at the point where they happen;
// underflow and inexact results pass.
//
// Extended is the x87's own `long double` where the compiler has it (g++ on
// x86), and the same format in software elsewhere (WebAssembly's and ARM's
// long double differ) or when the build asks for it with
// VERDIGRIS_SOFT_EXTENDED.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "toolkit/SysUtils.h"

#if defined(VERDIGRIS_SOFT_EXTENDED) || !(defined(__x86_64__) || defined(__i386__)) || LDBL_MANT_DIG != 64
#define VERDIGRIS_EXTENDED_IS_SOFT 1
#include "toolkit/SoftExtended.h"
using Extended = SoftExtended;
inline constexpr Extended kOneTenth = kSoftOneTenth;
#else
#define VERDIGRIS_EXTENDED_IS_SOFT 0
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64, "x87 long double has a 64-bit mantissa");
inline constexpr Extended kOneTenth = 0.1L;
#endif

// The helpers take Extended; their type parameter lets the tests run them
// on the x87 and the software type side by side.

// Stores an intermediate as a double; a finite value too large for a double
// overflows.
template <class X = Extended>
double StoreDouble(std::type_identity_t<X> value)
{
    double stored = static_cast<double>(value);
    if (std::isinf(stored)) throw EOverflow();
    return stored;
}

// Stores an intermediate as a single-precision float. Callers only store
// values that fit.
inline float StoreSingle(Extended value) { return static_cast<float>(value); }

// numerator / denominator, with the faults of a zero denominator: zero by zero
// is an invalid operation, anything else by zero a division by zero.
template <class X = Extended>
X Divide(std::type_identity_t<X> numerator, std::type_identity_t<X> denominator)
{
    if (denominator == 0) {
        if (numerator == 0) throw EInvalidOp();
        throw EZeroDivide();
    }
    return numerator / denominator;
}

// Truncates toward zero to a 64-bit integer and keeps its low 32 bits;
// a magnitude of 2^63 or more is an invalid operation.
template <class X = Extended>
int32_t TruncToInt32(std::type_identity_t<X> value)
{
    constexpr X kLimit = 0x1p63;
    using std::fabs;
    if (!(fabs(value) < kLimit)) throw EInvalidOp();
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(value))));
}
