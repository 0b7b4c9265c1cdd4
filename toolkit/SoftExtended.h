// The x87 extended format in software, for builds whose long double is
// something else: sign, 15-bit exponent and 64-bit mantissa with an explicit
// integer bit, every result rounded to nearest even, as the FPU does with its
// default control word (64-bit precision, all exceptions masked).
//
// The program's values come from doubles, floats and integers (a double's
// subnormals become normal values here) through a few operations, and stay
// far inside the exponent range. Beyond that the type still follows the FPU:
// results below the normal range are denormal and rounded once, denormal
// operands are exact, overflow gives infinity, invalid operations a NaN (its
// payload is not the FPU's). Pseudo-denormal, unnormal and pseudo-infinite
// encodings are never made, so they are not read either.
#pragma once

#include <bit>
#include <cstdint>
#include <numbers>
#include <type_traits>
#include <utility>

#include "toolkit/UInt128.h"

// What a SoftExtended converts from, implicitly as the built-in types do:
// not long double, whose literals (0.1L) mean other values where it is not
// the x87 format.
template <class T>
concept SoftExtendedSource = std::is_arithmetic_v<T> && !std::is_same_v<T, long double> && !std::is_same_v<T, bool>;

class SoftExtended {
public:
    constexpr SoftExtended() = default;

    // Exact for floats, doubles and integers up to 64 bits.
    // (__builtin_bit_cast: the libc++ of Emscripten 3.1.6 has no std::bit_cast.)
    template <SoftExtendedSource T>
    constexpr SoftExtended(T value)
    {
        if constexpr (std::is_same_v<T, double>)
            *this = FromBinary<11, 52>(__builtin_bit_cast(uint64_t, value));
        else if constexpr (std::is_same_v<T, float>)
            *this = FromBinary<8, 23>(__builtin_bit_cast(uint32_t, value));
        else if constexpr (std::is_signed_v<T>)
            *this = FromInteger(value < 0, value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
        else
            *this = FromInteger(false, value);
    }

    static constexpr SoftExtended FromBits(uint16_t signExponent, uint64_t mantissa)
    {
        SoftExtended x;
        x.signExponent_ = signExponent;
        x.mantissa_ = mantissa;
        return x;
    }
    constexpr uint16_t SignExponent() const { return signExponent_; }
    constexpr uint64_t Mantissa() const { return mantissa_; }

    // Rounded once, to nearest even; too large gives infinity.
    constexpr explicit operator double() const { return __builtin_bit_cast(double, ToBinary<11, 52>()); }
    constexpr explicit operator float() const
    {
        return __builtin_bit_cast(float, static_cast<uint32_t>(ToBinary<8, 23>()));
    }
    // Toward zero; a magnitude of 2^63 or more (or a NaN) gives INT64_MIN, the
    // FPU's integer indefinite.
    constexpr explicit operator int64_t() const
    {
        const int32_t shift = 16383 + 63 - Exponent();
        if (IsNaN() || shift <= 0) return INT64_MIN;
        if (shift >= 64) return 0;
        const uint64_t magnitude = mantissa_ >> shift;
        return static_cast<int64_t>(Sign() ? 0 - magnitude : magnitude);
    }

    constexpr SoftExtended operator-() const { return FromBits(signExponent_ ^ 0x8000, mantissa_); }
    friend constexpr SoftExtended fabs(SoftExtended x) { return FromBits(x.signExponent_ & 0x7FFF, x.mantissa_); }

    friend constexpr SoftExtended operator+(SoftExtended a, SoftExtended b) { return Add(a, b, b.Sign()); }
    friend constexpr SoftExtended operator-(SoftExtended a, SoftExtended b) { return Add(a, b, !b.Sign()); }
    friend constexpr SoftExtended operator*(SoftExtended a, SoftExtended b) { return Multiply(a, b); }
    friend constexpr SoftExtended operator/(SoftExtended a, SoftExtended b) { return Quotient(a, b); }
    constexpr SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
    constexpr SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }
    constexpr SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }
    constexpr SoftExtended& operator/=(SoftExtended b) { return *this = *this / b; }

    // A NaN compares unequal and unordered with everything.
    friend constexpr bool operator==(SoftExtended a, SoftExtended b)
    {
        return !a.IsNaN() && !b.IsNaN() && !Below(a, b) && !Below(b, a);
    }
    friend constexpr bool operator<(SoftExtended a, SoftExtended b) { return !a.IsNaN() && !b.IsNaN() && Below(a, b); }
    friend constexpr bool operator>(SoftExtended a, SoftExtended b) { return b < a; }
    friend constexpr bool operator<=(SoftExtended a, SoftExtended b) { return a < b || a == b; }
    friend constexpr bool operator>=(SoftExtended a, SoftExtended b) { return b <= a; }

    constexpr bool IsNaN() const { return (signExponent_ & 0x7FFF) == 0x7FFF && mantissa_ << 1 != 0; }

private:
    using Wide = UInt128;
    static constexpr int32_t kBias = 16383;
    static constexpr int32_t kMaxExponent = 0x7FFF;
    static constexpr uint64_t kIntegerBit = uint64_t{1} << 63;

    constexpr bool Sign() const { return signExponent_ >> 15; }
    constexpr int32_t Field() const { return signExponent_ & 0x7FFF; }
    constexpr bool IsInfinite() const { return Field() == kMaxExponent && mantissa_ << 1 == 0; }
    constexpr bool IsZero() const { return Field() == 0 && mantissa_ == 0; }
    // The exponent of the mantissa shifted to have its integer bit: below 1
    // for a denormal.
    constexpr int32_t Exponent() const
    {
        return Field() != 0 || mantissa_ == 0 ? Field() : 1 - std::countl_zero(mantissa_);
    }
    constexpr uint64_t Normalized() const
    {
        return Field() != 0 ? mantissa_ : mantissa_ << std::countl_zero(mantissa_);
    }
    // Whether a is below b, for values that are not NaNs (+0 and -0 equal):
    // magnitudes compare as their fields and then mantissas.
    static constexpr bool Below(SoftExtended a, SoftExtended b)
    {
        if (a.IsZero() && b.IsZero()) return false;
        const Wide aMagnitude{static_cast<uint64_t>(a.Field()), a.mantissa_};
        const Wide bMagnitude{static_cast<uint64_t>(b.Field()), b.mantissa_};
        if (a.Sign() != b.Sign()) return a.Sign();
        return a.Sign() ? bMagnitude < aMagnitude : aMagnitude < bMagnitude;
    }

    static constexpr SoftExtended Zero(bool sign) { return FromBits(sign ? 0x8000 : 0, 0); }
    static constexpr SoftExtended Infinity(bool sign)
    {
        return FromBits((sign ? 0x8000 : 0) | kMaxExponent, kIntegerBit);
    }
    // The FPU's default NaN, what its invalid operations give.
    static constexpr SoftExtended DefaultNaN() { return FromBits(0xFFFF, uint64_t{3} << 62); }
    static constexpr SoftExtended QuietNaN(SoftExtended x)
    {
        return FromBits(x.signExponent_, x.mantissa_ | uint64_t{3} << 62);
    }

    // Shifts right by count, keeping a 1 in the lowest bit if any 1 is lost:
    // the rounding then still sees whether the value was exact.
    static constexpr Wide ShiftRightSticky(Wide value, int32_t count)
    {
        if (count <= 0) return value;
        if (count >= 128) return Wide{value != Wide{} ? 1u : 0u};
        const bool lost = (value << (128 - count)) != Wide{};
        return value >> count | Wide{lost ? 1u : 0u};
    }

    // Rounds sign * significand * 2^(exponent - kBias - 127) to the format:
    // the significand's top bit (if set) is the integer bit and its low 64
    // bits what is rounded off. Below the normal range it is denormalized
    // first, so it is still rounded only once.
    static constexpr SoftExtended Round(bool sign, int32_t exponent, Wide significand)
    {
        if (significand == Wide{}) return Zero(sign);
        const int32_t normalizing = significand.CountLeadingZeros();
        significand = significand << normalizing;
        exponent -= normalizing;
        if (exponent <= 0) {
            significand = ShiftRightSticky(significand, 1 - exponent);
            exponent = 0;
        }
        uint64_t mantissa = significand.high;
        const uint64_t rest = significand.low;
        if (rest > kIntegerBit || (rest == kIntegerBit && (mantissa & 1))) {
            if (++mantissa == 0) mantissa = kIntegerBit, ++exponent;
        }
        if (exponent == 0 && mantissa >= kIntegerBit) exponent = 1;  // rounded up to the smallest normal
        if (exponent >= kMaxExponent) return Infinity(sign);
        return FromBits(static_cast<uint16_t>((sign ? 0x8000 : 0) | exponent), mantissa);
    }

    static constexpr SoftExtended Add(SoftExtended a, SoftExtended b, bool bSign)
    {
        if (a.IsNaN()) return QuietNaN(a);
        if (b.IsNaN()) return QuietNaN(b);
        if (a.IsInfinite() || b.IsInfinite()) {
            if (a.IsInfinite() && b.IsInfinite() && a.Sign() != bSign) return DefaultNaN();
            return a.IsInfinite() ? a : Infinity(bSign);
        }
        if (b.IsZero()) return a.IsZero() ? Zero(a.Sign() && bSign) : a;
        if (a.IsZero()) return FromBits(static_cast<uint16_t>((bSign ? 0x8000 : 0) | b.Field()), b.mantissa_);
        bool sign = a.Sign();
        int32_t aExponent = a.Exponent(), bExponent = b.Exponent();
        uint64_t aMantissa = a.Normalized(), bMantissa = b.Normalized();
        if (aExponent < bExponent || (aExponent == bExponent && aMantissa < bMantissa)) {
            std::swap(aExponent, bExponent);
            std::swap(aMantissa, bMantissa);
            sign = bSign;
        }
        // The integer bit at bit 126 leaves room for the carry.
        const Wide larger = Wide{aMantissa} << 63;
        const Wide smaller = ShiftRightSticky(Wide{bMantissa} << 63, aExponent - bExponent);
        const bool subtract = a.Sign() != bSign;
        const Wide result = subtract ? larger - smaller : larger + smaller;
        if (result == Wide{}) return Zero(false);  // an exact cancellation is +0
        return Round(sign, aExponent + 1, result);
    }

    static constexpr SoftExtended Multiply(SoftExtended a, SoftExtended b)
    {
        const bool sign = a.Sign() != b.Sign();
        if (a.IsNaN()) return QuietNaN(a);
        if (b.IsNaN()) return QuietNaN(b);
        if (a.IsInfinite() || b.IsInfinite()) return a.IsZero() || b.IsZero() ? DefaultNaN() : Infinity(sign);
        if (a.IsZero() || b.IsZero()) return Zero(sign);
        return Round(sign, a.Exponent() + b.Exponent() - kBias + 1, Wide::Product(a.Normalized(), b.Normalized()));
    }

    static constexpr SoftExtended Quotient(SoftExtended a, SoftExtended b)
    {
        const bool sign = a.Sign() != b.Sign();
        if (a.IsNaN()) return QuietNaN(a);
        if (b.IsNaN()) return QuietNaN(b);
        if (a.IsInfinite()) return b.IsInfinite() ? DefaultNaN() : Infinity(sign);
        if (b.IsInfinite()) return Zero(sign);
        if (b.IsZero()) return a.IsZero() ? DefaultNaN() : Infinity(sign);
        if (a.IsZero()) return Zero(sign);
        const uint64_t dividend = a.Normalized(), divisor = b.Normalized();
        // 64 quotient bits, the first of them set, and the remainder's size
        // against half the divisor for the rounding: never exactly half, as
        // that quotient would need 65 bits and its dividend more than 64.
        const bool atLeast = dividend >= divisor;
        const Wide numerator = Wide{dividend} << (atLeast ? 63 : 64);
        const auto [quotient, remainder] = numerator.DividedBy(divisor);
        const uint64_t rest = remainder == 0                    ? 0
                              : remainder > divisor - remainder ? uint64_t{3} << 62
                                                                : uint64_t{1} << 62;
        const int32_t exponent = a.Exponent() - b.Exponent() + kBias - (atLeast ? 0 : 1);
        return Round(sign, exponent, Wide{quotient, rest});
    }

    static constexpr SoftExtended FromInteger(bool negative, uint64_t magnitude)
    {
        if (magnitude == 0) return Zero(false);
        return Round(negative, kBias + 63, Wide{magnitude, 0});
    }

    // From an IEEE binary format with the given field widths, exactly.
    template <int ExponentBits, int FractionBits>
    static constexpr SoftExtended FromBinary(uint64_t bits)
    {
        constexpr int32_t maxField = (1 << ExponentBits) - 1, bias = maxField >> 1;
        const bool sign = bits >> (ExponentBits + FractionBits) & 1;
        const int32_t field = static_cast<int32_t>(bits >> FractionBits) & maxField;
        const uint64_t fraction = bits & ((uint64_t{1} << FractionBits) - 1);
        if (field == maxField)
            return fraction == 0
                       ? Infinity(sign)
                       : QuietNaN(FromBits((sign ? 0x8000 : 0) | kMaxExponent, fraction << (63 - FractionBits)));
        if (field == 0 && fraction == 0) return Zero(sign);
        // A subnormal has the exponent of the smallest normal and no integer bit.
        const uint64_t significand = field == 0 ? fraction : fraction | uint64_t{1} << FractionBits;
        const int32_t exponent = (field == 0 ? 1 : field) - bias + kBias + 63 - FractionBits;
        return Round(sign, exponent, Wide{significand, 0});
    }

    // To an IEEE binary format, rounded once to nearest even, denormal below
    // its normal range and infinite above it.
    template <int ExponentBits, int FractionBits>
    constexpr uint64_t ToBinary() const
    {
        constexpr int32_t maxField = (1 << ExponentBits) - 1, bias = maxField >> 1;
        const uint64_t sign = uint64_t{Sign()} << (ExponentBits + FractionBits);
        const uint64_t infinity = uint64_t{maxField} << FractionBits;
        if (IsNaN())
            return sign | infinity | uint64_t{1} << (FractionBits - 1) | (mantissa_ << 1 >> (64 - FractionBits));
        if (IsInfinite()) return sign | infinity;
        if (IsZero()) return sign;
        const int32_t field = Exponent() - kBias + bias;
        if (field >= maxField) return sign | infinity;
        // Keep FractionBits + 1 bits above the point; below the normal range
        // fewer, the rest rounded off with the rest.
        const int32_t drop = 63 - FractionBits + (field < 1 ? 1 - field : 0);
        const Wide shifted = ShiftRightSticky(Wide{Normalized(), 0}, drop);
        uint64_t kept = shifted.high;
        const uint64_t rest = shifted.low;
        if (rest > kIntegerBit || (rest == kIntegerBit && (kept & 1))) ++kept;
        // Adding the kept bits, integer bit included, to field - 1 carries a
        // rounding up into the exponent; infinity is where it ends.
        return sign | ((uint64_t{static_cast<uint32_t>(field < 1 ? 0 : field - 1)} << FractionBits) + kept);
    }

    uint64_t mantissa_ = 0;
    uint16_t signExponent_ = 0;
};

// pi rounded to 64 bits, as the FPU's own constant.
template <>
inline constexpr SoftExtended std::numbers::pi_v<SoftExtended> = SoftExtended::FromBits(0x4000, 0xC90FDAA22168C235);

// 0.1 rounded to 64 bits, as 0.1L on the x87.
inline constexpr SoftExtended kSoftOneTenth = SoftExtended::FromBits(0x3FFB, 0xCCCCCCCCCCCCCCCD);
