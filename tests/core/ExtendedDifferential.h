// The software extended type against the x87's long double, operation by
// operation, on generated operands: random encodings over the whole range,
// denormals, exact ties and their neighbours, results next to overflow and
// underflow, and values like the program's. Both sides get the same bits;
// any difference in the result or in the fault raised is reported.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "toolkit/FloatMath.h"
#include "toolkit/SoftExtended.h"

namespace differential {

// The reference is long double, which is the x87 format only on x86: on ARM,
// POWER, s390x and WebAssembly it is another type, and the checks against it
// do not apply (they skip, and what reads long double as the x87's bytes is
// left out).
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#define VERDIGRIS_X87_REFERENCE 1
#else
#define VERDIGRIS_X87_REFERENCE 0
#endif
using X87 = long double;

enum class Operation {
    Add,
    Subtract,
    Multiply,
    Divide,
    Compare,
    Negate,
    Abs,
    FromDouble,
    FromFloat,
    FromInt64,
    FromUint64,
    ToDouble,
    ToFloat,
    TruncToInt64,
    StoreDouble,
    DivideWithFaults,
    TruncToInt32,
};
inline constexpr Operation kOperations[] = {
    Operation::Add,          Operation::Subtract,     Operation::Multiply,    Operation::Divide,
    Operation::Compare,      Operation::Negate,       Operation::Abs,         Operation::FromDouble,
    Operation::FromFloat,    Operation::FromInt64,    Operation::FromUint64,  Operation::ToDouble,
    Operation::ToFloat,      Operation::TruncToInt64, Operation::StoreDouble, Operation::DivideWithFaults,
    Operation::TruncToInt32,
};

inline const char* NameOf(Operation operation)
{
    static const char* const names[] = {
        "Add",     "Subtract",     "Multiply",    "Divide",           "Compare",     "Negate",
        "Abs",     "FromDouble",   "FromFloat",   "FromInt64",        "FromUint64",  "ToDouble",
        "ToFloat", "TruncToInt64", "StoreDouble", "DivideWithFaults", "TruncToInt32"};
    return names[static_cast<int>(operation)];
}

// Printed by name, so that test lists read the same on every run and target.
inline void PrintTo(Operation operation, std::ostream* out) { *out << NameOf(operation); }

#if VERDIGRIS_X87_REFERENCE

inline X87 ToX87(SoftExtended x)
{
    X87 value{};
    const uint64_t mantissa = x.Mantissa();
    const uint16_t signExponent = x.SignExponent();
    std::memcpy(&value, &mantissa, 8);
    std::memcpy(reinterpret_cast<char*>(&value) + 8, &signExponent, 2);
    return value;
}

inline SoftExtended FromX87(X87 value)
{
    uint64_t mantissa;
    uint16_t signExponent;
    std::memcpy(&mantissa, &value, 8);
    std::memcpy(&signExponent, reinterpret_cast<const char*>(&value) + 8, 2);
    return SoftExtended::FromBits(signExponent, mantissa);
}

// What an operation gave: a value's bits (an extended value's sign and
// exponent in `high`), or the fault it raised. NaNs count as one value:
// their payloads are not part of the contract.
struct Outcome {
    uint64_t bits = 0;
    uint32_t high = 0;
    int fault = 0;  // 1 EOverflow, 2 EZeroDivide, 3 EInvalidOp
    bool operator==(const Outcome&) const = default;
};

inline Outcome Of(SoftExtended x)
{
    if (x.IsNaN()) return {~uint64_t{0}, ~uint32_t{0}, 0};
    return {x.Mantissa(), x.SignExponent(), 0};
}
inline Outcome Of(X87 x) { return Of(FromX87(x)); }
inline Outcome Of(double x)
{
    return x != x ? Outcome{~uint64_t{0}, 0, 0} : Outcome{__builtin_bit_cast(uint64_t, x), 0, 0};
}
inline Outcome Of(float x)
{
    return x != x ? Outcome{~uint64_t{0}, 0, 0} : Outcome{__builtin_bit_cast(uint32_t, x), 0, 0};
}
inline Outcome OfInteger(int64_t x) { return {static_cast<uint64_t>(x), 0, 0}; }

// Runs f, turning the toolkit's floating-point errors into outcomes.
template <class F>
Outcome Faulting(F f)
{
    try {
        return f();
    } catch (const EOverflow&) {
        return {0, 0, 1};
    } catch (const EZeroDivide&) {
        return {0, 0, 2};
    } catch (const EInvalidOp&) {
        return {0, 0, 3};
    }
}

class Generator {
public:
    explicit Generator(uint64_t seed) : state_(seed) {}

    uint64_t Next()  // splitmix64
    {
        uint64_t z = state_ += 0x9E3779B97F4A7C15;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
        return z ^ (z >> 31);
    }
    int32_t Between(int32_t low, int32_t high) { return low + static_cast<int32_t>(Next() % uint64_t(high - low + 1)); }

    // A 64-bit mantissa: random, or with only its top bits set (exact
    // results, ties), or one of those a unit off (near-ties), or next to a
    // power of two.
    uint64_t Mantissa()
    {
        const uint64_t random = Next();
        const int32_t kept = Between(1, 64);
        const uint64_t sparse = kept == 64 ? random : random & ~(~uint64_t{0} >> kept);
        switch (Next() % 5) {
        case 0:
            return random;
        case 1:
            return sparse;
        case 2:
            return Next() & 1 ? sparse + 1 : sparse - 1;
        case 3:
            return Next() & 1 ? ~uint64_t{0} - (random & 7) : (uint64_t{1} << 63) + (random & 7);
        default:
            return sparse + (random >> Between(40, 63));
        }
    }

    // A canonical encoding with this exponent field (denormal at 0).
    SoftExtended Finite(int32_t field, bool sign)
    {
        field = field < 0 ? 0 : field > 0x7FFE ? 0x7FFE : field;
        const uint64_t mantissa = Mantissa();
        const uint64_t integerBit = uint64_t{1} << 63;
        return SoftExtended::FromBits(static_cast<uint16_t>((sign ? 0x8000 : 0) | field),
                                      field == 0 ? mantissa & ~integerBit : mantissa | integerBit);
    }
    SoftExtended Finite(int32_t field) { return Finite(field, Next() & 1); }

    SoftExtended Special()
    {
        const uint16_t sign = Next() & 1 ? 0x8000 : 0;
        switch (Next() % 3) {
        case 0:
            return SoftExtended::FromBits(sign, 0);
        case 1:
            return SoftExtended::FromBits(sign | 0x7FFF, uint64_t{1} << 63);
        default:
            return SoftExtended::FromBits(sign | 0x7FFF, (uint64_t{3} << 62) | (Next() >> 2));
        }
    }

    // Any operand, by kind.
    SoftExtended Any()
    {
        switch (Next() % 10) {
        case 0:
            return Special();
        case 1:
        case 2:
            return Finite(Between(0, 0x7FFE));
        case 3:
            return Finite(0);
        case 4:
            return FromX87(static_cast<X87>(__builtin_bit_cast(double, Next())));
        case 5:
            return FromX87(static_cast<X87>(__builtin_bit_cast(float, static_cast<uint32_t>(Next()))));
        case 6:
            return FromX87(static_cast<X87>(static_cast<int64_t>(Next()) >> Between(0, 63)));
        case 7:
            return Rule();
        default:
            return Finite(16383 + Between(-70, 70));
        }
    }

    // Values like the program's: grid values, sums and products of doubles,
    // scaled by a quarter or by 255, with a bias added.
    SoftExtended Rule()
    {
        const X87 a = Grid(), b = Grid();
        switch (Next() % 4) {
        case 0:
            return FromX87(a);
        case 1:
            return FromX87(static_cast<double>(a + b) * b);
        case 2:
            return FromX87(a * 0.25 + 10);
        default:
            return FromX87((a - b) * 255);
        }
    }

    std::pair<SoftExtended, SoftExtended> Pair(Operation operation)
    {
        const SoftExtended a = Any();
        const int32_t field = a.SignExponent() & 0x7FFF;
        switch (Next() % 6) {
        case 0:
        case 1:
            return {a, Any()};
        case 2:
            return {a, Finite(field + Between(-70, 70))};  // alignment and cancellation
        case 3: {
            // The same mantissa, or a unit off, at the same or the next exponent.
            const int64_t offset = Between(-2, 2);
            const uint64_t mantissa = a.Mantissa() + static_cast<uint64_t>(offset);
            const int32_t near = field >= 0x7FFE ? 0x7FFE : field + Between(0, 1);
            const uint64_t integerBit = uint64_t{1} << 63;
            return {a, SoftExtended::FromBits(static_cast<uint16_t>((Next() & 1 ? 0x8000 : 0) | near),
                                              near == 0 ? mantissa & ~integerBit : mantissa | integerBit)};
        }
        default: {
            // A result next to overflow or in the denormals.
            const int32_t target = Next() & 1 ? 0x7FFE + Between(-3, 1) : Between(-70, 2);
            const SoftExtended x = Finite(Between(1, 0x7FFE));
            const int32_t xField = x.SignExponent() & 0x7FFF;
            switch (operation) {
            case Operation::Multiply:
                return {x, Finite(target - xField + 16383)};
            case Operation::Divide:
            case Operation::DivideWithFaults:
                return {x, Finite(xField - target + 16383)};
            default:
                return {Finite(target), Finite(target - Between(0, 2))};
            }
        }
        }
    }

    // An operand for a conversion to a binary format with this many fraction
    // bits and this bias: next to its overflow, in its denormals, or with ties.
    SoftExtended ForBinary(int32_t fractionBits, int32_t bias)
    {
        switch (Next() % 4) {
        case 0:
            return Finite(16383 + bias + Between(-3, 1));
        case 1:
            return Finite(16383 - bias + 1 + Between(-fractionBits - 4, 2));
        case 2: {
            const uint64_t top = Next() | uint64_t{1} << 63;
            const int32_t kept = fractionBits + 1 + Between(0, 2);
            const uint64_t mantissa = (top & ~(~uint64_t{0} >> kept)) + static_cast<uint64_t>(Between(-1, 1));
            return SoftExtended::FromBits(static_cast<uint16_t>((Next() & 1 ? 0x8000 : 0) | (16383 + Between(-40, 40))),
                                          mantissa | uint64_t{1} << 63);
        }
        default:
            return Any();
        }
    }

    // An operand for a truncation: mostly around the 64-bit integers' range.
    SoftExtended ForTruncation() { return Next() % 4 == 0 ? Any() : Finite(16383 + Between(-3, 66)); }

    uint64_t Integer() { return Next() >> Between(0, 63); }

private:
    X87 Grid() { return static_cast<X87>(static_cast<double>(Next() % 100) / 100.0) * (Next() % 3 == 0 ? 1e150L : 1); }

    uint64_t state_;
};

inline std::string Hex(SoftExtended x)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04X:%016llX", x.SignExponent(), static_cast<unsigned long long>(x.Mantissa()));
    return text;
}

inline std::string Describe(const Outcome& o)
{
    char text[80];
    std::snprintf(text, sizeof text, "{%08X %016llX fault %d}", o.high, static_cast<unsigned long long>(o.bits),
                  o.fault);
    return text;
}

// The six comparisons as bits.
template <class T>
Outcome Comparisons(T a, T b)
{
    return {uint64_t{a == b} | uint64_t{a != b} << 1 | uint64_t{a < b} << 2 | uint64_t{a <= b} << 3 |
                uint64_t{a > b} << 4 | uint64_t{a >= b} << 5,
            0, 0};
}

// One case of the operation: the soft and the x87 outcome, and the operands.
struct Case {
    Outcome soft, x87;
    SoftExtended a{}, b{};  // the operands, or
    uint64_t input = 0;     // the integer or binary bits converted
};

inline Case RunOne(Operation operation, Generator& g)
{
    using S = SoftExtended;
    switch (operation) {
    case Operation::Add:
    case Operation::Subtract:
    case Operation::Multiply:
    case Operation::Divide:
    case Operation::Compare:
    case Operation::DivideWithFaults: {
        const std::pair<S, S> pair = g.Pair(operation);
        S a = pair.first, b = pair.second;
        if (operation == Operation::DivideWithFaults && g.Next() % 16 == 0) b = S::FromBits(g.Next() & 0x8000, 0);
        if (operation == Operation::DivideWithFaults && g.Next() % 32 == 0) a = S::FromBits(g.Next() & 0x8000, 0);
        const X87 x = ToX87(a), y = ToX87(b);
        Case c{{}, {}, a, b};
        switch (operation) {
        case Operation::Add:
            c.soft = Of(a + b), c.x87 = Of(x + y);
            break;
        case Operation::Subtract:
            c.soft = Of(a - b), c.x87 = Of(x - y);
            break;
        case Operation::Multiply:
            c.soft = Of(a * b), c.x87 = Of(x * y);
            break;
        case Operation::Divide:
            c.soft = Of(a / b), c.x87 = Of(x / y);
            break;
        case Operation::Compare:
            c.soft = Comparisons(a, b), c.x87 = Comparisons(x, y);
            break;
        default:
            c.soft = Faulting([&] { return Of(Divide<S>(a, b)); });
            c.x87 = Faulting([&] { return Of(Divide<X87>(x, y)); });
        }
        return c;
    }
    case Operation::Negate:
    case Operation::Abs: {
        const S a = g.Any();
        const X87 x = ToX87(a);
        const bool negate = operation == Operation::Negate;
        return {Of(negate ? -a : fabs(a)), Of(negate ? -x : __builtin_fabsl(x)), a};
    }
    case Operation::FromDouble: {
        const uint64_t bits =
            g.Next() >> (g.Next() % 4 == 0 ? 12 : 0) | (g.Next() % 8 == 0 ? uint64_t{0x7FF} << 52 : 0);
        const double d = __builtin_bit_cast(double, bits);
        return {Of(S(d)), Of(static_cast<X87>(d)), {}, {}, bits};
    }
    case Operation::FromFloat: {
        const auto bits = static_cast<uint32_t>(g.Next() >> (g.Next() % 4 == 0 ? 41 : 32));
        const float f = __builtin_bit_cast(float, bits);
        return {Of(S(f)), Of(static_cast<X87>(f)), {}, {}, bits};
    }
    case Operation::FromInt64: {
        const auto i = static_cast<int64_t>(g.Integer() | (g.Next() & 1 ? uint64_t{1} << 63 : 0));
        return {Of(S(i)), Of(static_cast<X87>(i)), {}, {}, static_cast<uint64_t>(i)};
    }
    case Operation::FromUint64: {
        const uint64_t u = g.Integer();
        return {Of(S(u)), Of(static_cast<X87>(u)), {}, {}, u};
    }
    case Operation::ToDouble:
    case Operation::StoreDouble: {
        const S a = g.ForBinary(52, 1023);
        const X87 x = ToX87(a);
        if (operation == Operation::ToDouble) return {Of(static_cast<double>(a)), Of(static_cast<double>(x)), a};
        return {Faulting([&] { return Of(StoreDouble<S>(a)); }), Faulting([&] { return Of(StoreDouble<X87>(x)); }), a};
    }
    case Operation::ToFloat: {
        const S a = g.ForBinary(23, 127);
        return {Of(static_cast<float>(a)), Of(static_cast<float>(ToX87(a))), a};
    }
    case Operation::TruncToInt64: {
        // Within the 64-bit integers only: past them the conversion is undefined.
        S a = g.ForTruncation();
        if (!(fabs(a) < S(0x1p63))) a = S::FromBits(a.SignExponent() & 0x8000, a.Mantissa() >> 2);
        return {OfInteger(static_cast<int64_t>(a)), OfInteger(static_cast<int64_t>(ToX87(a))), a};
    }
    case Operation::TruncToInt32: {
        const S a = g.ForTruncation();
        const X87 x = ToX87(a);
        return {Faulting([&] { return OfInteger(TruncToInt32<S>(a)); }),
                Faulting([&] { return OfInteger(TruncToInt32<X87>(x)); }), a};
    }
    }
    return {};
}

// Runs count cases of the operation drawn from seed; the first mismatch,
// described, if there is one.
inline std::optional<std::string> FirstMismatch(Operation operation, uint64_t seed, uint64_t count)
{
    Generator g(seed * 0x2545F4914F6CDD1D + static_cast<uint64_t>(operation));
    for (uint64_t i = 0; i < count; ++i) {
        const Case c = RunOne(operation, g);
        if (!(c.soft == c.x87))
            return std::string(NameOf(operation)) + " of " + Hex(c.a) + " " + Hex(c.b) + " " + std::to_string(c.input) +
                   ": soft " + Describe(c.soft) + ", x87 " + Describe(c.x87);
    }
    return std::nullopt;
}

#endif  // VERDIGRIS_X87_REFERENCE

}  // namespace differential
