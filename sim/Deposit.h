// A walker's deposit: a cell's velocity added to its value, with the
// program's extended intermediate stored as a double.
#pragma once

#include <cmath>

#include "toolkit/FloatMath.h"

// For a velocity of +1 or -1 and a value of 0 or of magnitude from 2^-10 to
// 2^62, the exact sum has at most 64 significant bits: the extended sum is
// then exact, and one rounding to double, in doubles, gives the same value
// (and cannot overflow). Anything else takes the extended sum itself.
inline double DepositSum(double velocity, double value)
{
    double magnitude = std::fabs(value);
    // Bitwise, not short-circuit: one branch, taken the same way nearly always.
    if ((std::fabs(velocity) == 1) & (((magnitude >= 0x1p-10) & (magnitude < 0x1p62)) | (value == 0)))
        return velocity + value;
    return StoreDouble(Extended(velocity) + value);
}
