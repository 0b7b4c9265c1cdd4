// Unsigned 128-bit integers from two 64-bit halves, for the arithmetic that
// needs them: the compilers of 32-bit targets have no 128-bit integer type,
// and one written here gives the same results on every target.
#pragma once

#include <bit>
#include <cstdint>

struct UInt128 {
    uint64_t high = 0, low = 0;

    constexpr UInt128() = default;
    constexpr UInt128(uint64_t value) : low(value) {}  // implicit, as the built-in integers widen
    constexpr UInt128(uint64_t high, uint64_t low) : high(high), low(low) {}

    friend constexpr bool operator==(UInt128 a, UInt128 b) = default;
    friend constexpr bool operator<(UInt128 a, UInt128 b) { return a.high != b.high ? a.high < b.high : a.low < b.low; }

    friend constexpr UInt128 operator+(UInt128 a, UInt128 b)
    {
        const uint64_t low = a.low + b.low;
        return {a.high + b.high + (low < a.low ? 1 : 0), low};
    }
    friend constexpr UInt128 operator-(UInt128 a, UInt128 b)
    {
        return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
    }
    friend constexpr UInt128 operator|(UInt128 a, UInt128 b) { return {a.high | b.high, a.low | b.low}; }

    // Shifts by 0 to 127 bits.
    friend constexpr UInt128 operator<<(UInt128 a, int32_t count)
    {
        if (count == 0) return a;
        if (count >= 64) return {a.low << (count - 64), 0};
        return {a.high << count | a.low >> (64 - count), a.low << count};
    }
    friend constexpr UInt128 operator>>(UInt128 a, int32_t count)
    {
        if (count == 0) return a;
        if (count >= 64) return {0, a.high >> (count - 64)};
        return {a.high >> count, a.low >> count | a.high << (64 - count)};
    }

    constexpr int32_t CountLeadingZeros() const
    {
        return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(low);
    }

    // The whole product of two 64-bit integers, from four 32-bit ones.
    static constexpr UInt128 Product(uint64_t a, uint64_t b)
    {
        const uint64_t aLow = a & 0xFFFFFFFF, aHigh = a >> 32, bLow = b & 0xFFFFFFFF, bHigh = b >> 32;
        const uint64_t lowLow = aLow * bLow, highLow = aHigh * bLow, lowHigh = aLow * bHigh;
        // The middle column's sum and carries fit: each term is below 2^64 - 2^33.
        const uint64_t middle = (lowLow >> 32) + (highLow & 0xFFFFFFFF) + (lowHigh & 0xFFFFFFFF);
        return {aHigh * bHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32),
                middle << 32 | (lowLow & 0xFFFFFFFF)};
    }

    // This times a 64-bit integer, modulo 2^128.
    constexpr UInt128 operator*(uint64_t factor) const
    {
        const UInt128 lowProduct = Product(low, factor);
        return {lowProduct.high + high * factor, lowProduct.low};
    }

    // The quotient and remainder by a divisor greater than the high half (so
    // the quotient fits in 64 bits): two steps of long division in base 2^32
    // with the divisor normalized, each estimating its digit from the
    // divisor's top half and correcting it at most twice (Knuth's algorithm D).
    struct Division {
        uint64_t quotient, remainder;
    };
    constexpr Division DividedBy(uint64_t divisor) const
    {
        constexpr uint64_t kBase = uint64_t{1} << 32;
        const int32_t shift = std::countl_zero(divisor);
        const uint64_t v = divisor << shift, vHigh = v >> 32, vLow = v & 0xFFFFFFFF;
        const uint64_t top = shift == 0 ? high : high << shift | low >> (64 - shift);
        const uint64_t rest = low << shift, restHigh = rest >> 32, restLow = rest & 0xFFFFFFFF;
        auto digit = [&](uint64_t upper, uint64_t next) {
            uint64_t q = upper / vHigh, estimateRest = upper - q * vHigh;
            while (q >= kBase || q * vLow > (estimateRest << 32 | next)) {
                --q;
                estimateRest += vHigh;
                if (estimateRest >= kBase) break;
            }
            return q;
        };
        const uint64_t q1 = digit(top, restHigh);
        const uint64_t middle = (top << 32 | restHigh) - q1 * v;
        const uint64_t q0 = digit(middle, restLow);
        const uint64_t remainder = (middle << 32 | restLow) - q0 * v;
        return {q1 << 32 | q0, remainder >> shift};
    }
};
