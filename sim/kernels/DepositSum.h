// A walker's deposit in doubles, where that provably gives the extended
// rule's value (DepositByRule).
//
// For a velocity of +1 or -1 and a value of 0 or of magnitude from 2^-10 to
// 2^62, the exact sum has at most 64 significant bits: the extended sum is
// then exact, and one rounding to double, in doubles, gives the same value
// (and cannot overflow). Anything else takes the extended sum itself.
#pragma once

#include <cstdint>
#include <cstring>

#include "sim/Deposit.h"

inline double DepositSum(double velocity, double value)
{
    uint64_t velocityBits, valueBits;
    std::memcpy(&velocityBits, &velocity, sizeof velocityBits);
    std::memcpy(&valueBits, &value, sizeof valueBits);
    // Shifted left once to drop the sign: +-1 is 0x3FF << 53, and the
    // exponent field of 2^-10 to 2^62 runs from 1013 to 1084.
    const bool unit = velocityBits << 1 == uint64_t{0x3FF} << 53;
    const uint64_t exponent = valueBits << 1 >> 53;
    // Bitwise, not short-circuit: one branch, taken the same way nearly always.
    if (unit & ((exponent - 1013 < 72) | (valueBits << 1 == 0))) return velocity + value;
    return DepositByRule(velocity, value);
}
