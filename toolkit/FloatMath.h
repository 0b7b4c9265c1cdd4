// The program's arithmetic: intermediates carry a 64-bit mantissa (x87
// extended, which is `long double` with g++ on x86-64) and round to nearest;
// a value is rounded to double, or to single, when it is stored. Division by
// zero, invalid operations and overflow are faults and raise the toolkit's
// errors at the point where they happen; underflow and inexact results pass.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "toolkit/SysUtils.h"

using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64,
              "the arithmetic needs a 64-bit-mantissa long double (x87 extended)");

// Stores an intermediate as a double; a finite value too large for a double
// overflows.
inline double StoreDouble(Extended value)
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
inline Extended Divide(Extended numerator, Extended denominator)
{
    if (denominator == 0) {
        if (numerator == 0) throw EInvalidOp();
        throw EZeroDivide();
    }
    return numerator / denominator;
}

// Truncates toward zero to a 64-bit integer and keeps its low 32 bits;
// a magnitude of 2^63 or more is an invalid operation.
inline int32_t TruncToInt32(Extended value)
{
    constexpr Extended kLimit = 9223372036854775808.0L;  // 2^63
    if (!(std::fabs(value) < kLimit)) throw EInvalidOp();
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(value))));
}
