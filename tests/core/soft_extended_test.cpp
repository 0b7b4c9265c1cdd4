// The software extended type gives what the x87 gives: per operation on a
// slice of the generated cases (the full run is bench/extended_differential),
// on hand-picked hard cases, on the program's constants, and in the
// cosine and sine steps of float headings.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numbers>

#include "core/ExtendedDifferential.h"
#include "toolkit/CosineSine.h"

namespace {

// Results of the software type are set beside the same calculation in the processor's long double,
// both turned into Outcome values so that one comparison covers values and faults. The heading
// tests compare HalfStepsOf with steps derived from the C library's cosine and sine in the same
// way. All of this needs a long double in the x87 format; on other targets the second half of the
// conditional defines the same test names as skips.
class AgainstX87 : public testing::TestWithParam<differential::Operation> {};

// This stands outside the conditional because both branches define a TEST_P for the suite. The
// parameterised tests run as Operations/AgainstX87, apart from the plain TESTs that use the same
// suite name.
INSTANTIATE_TEST_SUITE_P(Operations, AgainstX87, testing::ValuesIn(differential::kOperations),
                         [](const auto& info) { return std::string(differential::NameOf(info.param)); });

#if VERDIGRIS_X87_REFERENCE

using differential::Of;
using differential::Outcome;
using differential::X87;
using S = SoftExtended;

TEST_P(AgainstX87, GeneratedCasesGiveTheSameValueOrFault)
{
    const auto mismatch = differential::FirstMismatch(GetParam(), 16, 2'000'000);
    // The message after << is evaluated only when the expectation fails, which is when mismatch
    // holds a value, so an empty one is never dereferenced.
    EXPECT_FALSE(mismatch) << *mismatch;
}

template <class X>
Outcome Stored(X x)
{
    // The narrowing to double happens inside the callable, so that a fault raised by the store
    // itself becomes part of the Outcome being compared.
    return differential::Faulting([&] { return Of(StoreDouble<X>(x)); });
}

struct HardCase {
    const char* what;
    Outcome soft, x87;
};

TEST(AgainstX87, HardCases)
{
    // These are the smallest denormal and the largest finite value of the format, given as
    // exponent field and 64-bit significand.
    const S tiny = S::FromBits(0, 1), largest = S::FromBits(0x7FFE, ~uint64_t{0});
    // The x87 operands are converted from the soft ones, so both sides start from the same bits
    // and a difference can only come from the operation.
    const X87 x87Tiny = differential::ToX87(tiny), x87Largest = differential::ToX87(largest);
    // The operands sit on rounding boundaries. Next to 1 the unit is 2^-63, so adding 2^-64 is a
    // tie and goes to the even neighbour, 1; starting from 1 + 2^-63, whose last bit is odd, the
    // same tie goes up to 1 + 2^-62. For the largest value the unit is 2^16320, so half of it is
    // 2^16319, whose exponent field is 16319 + 16383 = 0x7FBE.
    const HardCase cases[] = {
        {"a tie rounds to the even 1", Of(S(1) + S(0x1p-64)), Of(1.0L + 0x1p-64L)},
        {"a tie rounds up to the even neighbour", Of(S(1) + S(0x1p-63) + S(0x1p-64)), Of((1 + 0x1p-63L) + 0x1p-64L)},
        {"a tie just below 1", Of(S(1) - S(0x1p-65)), Of(1.0L - 0x1p-65L)},
        {"past a tie rounds up", Of(S(1) + S(0x1p-64 + 0x1p-100)), Of(1.0L + (0x1p-64L + 0x1p-100L))},
        {"exact cancellation is +0", Of(S(0.1) - S(0.1)), Of(0.1L - 0.1L)},
        {"-0 plus -0 is -0", Of(S(-0.0) + S(-0.0)), Of(-0.0L + -0.0L)},
        {"half the smallest denormal ties to 0", Of(tiny * S(0.5)), Of(x87Tiny * 0.5L)},
        {"three halves of it round to 2", Of(tiny * S(3) * S(0.5)), Of(x87Tiny * 3 * 0.5L)},
        {"a denormal rounds up to the smallest normal", Of(S::FromBits(0, ~uint64_t{0} >> 1) + tiny),
         Of(differential::ToX87(S::FromBits(0, ~uint64_t{0} >> 1)) + x87Tiny)},
        {"the largest value doubled overflows", Of(largest * S(2)), Of(x87Largest * 2)},
        {"the largest value plus half its unit overflows", Of(largest + S::FromBits(0x7FBE, uint64_t{1} << 63)),
         Of(x87Largest + differential::ToX87(S::FromBits(0x7FBE, uint64_t{1} << 63)))},
        {"1 / 3", Of(S(1) / S(3)), Of(1.0L / 3)},
        {"a product's low half decides", Of(S(0xFFFFFFFFFFFFFFFFull) * S(0xFFFFFFFFFFFFFFFFull)),
         Of(X87(0xFFFFFFFFFFFFFFFFull) * X87(0xFFFFFFFFFFFFFFFFull))},
        {"DBL_MAX plus half its unit stores as an overflow", Stored<S>(S(DBL_MAX) + S(0x1p970)),
         Stored<X87>(X87(DBL_MAX) + 0x1p970L)},
        {"just below that stores as DBL_MAX", Stored<S>(S(DBL_MAX) + S(0x1p970 - 0x1p906)),
         Stored<X87>(X87(DBL_MAX) + (0x1p970L - 0x1p906L))},
        {"half the smallest double denormal stores as 0", Stored<S>(S(0x1p-1074) * S(0.5)), Stored<X87>(0x1p-1075L)},
        {"three halves of it store as 2 units", Stored<S>(S(0x1p-1074) * S(1.5)), Stored<X87>(3 * 0x1p-1075L)},
        {"FLT_MAX plus half its unit is an infinite float", Of(static_cast<float>(S(FLT_MAX) + S(0x1p103))),
         Of(static_cast<float>(X87(FLT_MAX) + 0x1p103L))},
        {"a double denormal becomes a normal extended", Of(S(0x1p-1074)), Of(X87(0x1p-1074))},
        {"2^63 - 1 truncates to itself", differential::OfInteger(static_cast<int64_t>(S(INT64_MAX))),
         differential::OfInteger(static_cast<int64_t>(X87(INT64_MAX)))},
    };
    for (const HardCase& c : cases) EXPECT_EQ(c.soft, c.x87) << c.what;
}

// The constants of the rules, bit for bit.
TEST(AgainstX87, TheRulesConstants)
{
    const S pi = std::numbers::pi_v<S>;
    const X87 x87Pi = std::numbers::pi_v<X87>;
    EXPECT_EQ(Of(pi), Of(x87Pi));
    EXPECT_EQ(Of(kSoftOneTenth), Of(0.1L));
    EXPECT_EQ(Of(pi / 2), Of(x87Pi / 2));
    for (int t = 0; t < 10; ++t) {
        // Evaluation runs left to right and rounds after each product, so both sides must keep the
        // same grouping; computing pi / 10 first could change the last bit. In the next line t * 2
        // is still an integer product, and exact.
        EXPECT_EQ(Of(t * pi * kSoftOneTenth), Of(t * x87Pi * 0.1L)) << t;
        EXPECT_EQ(Of(t * 2 * pi * kSoftOneTenth), Of(t * 2 * x87Pi * 0.1L)) << t;
    }
    for (double value : {0x1p63, 0.5, 0.25, 255.0, 100.0, 10.0, 1.0}) EXPECT_EQ(Of(S(value)), Of(X87(value))) << value;
}

// The reference is the C library's long double cosine and sine: glibc's
// reduce every angle exactly; MinGW-w64's do not past 2^54, where the
// program takes the sectors instead (sim/LineWalkers.cpp).
#if defined(__GLIBC__)
#define SKIP_UNLESS_GLIBC()
#else
// GTEST_SKIP returns from the function it appears in, so this has to be used directly in a test
// body; in a helper it would leave only the helper.
#define SKIP_UNLESS_GLIBC() GTEST_SKIP() << "the reference cosine and sine are glibc's; this C library's are not exact"
#endif

HalfSteps X87Steps(float angle)
{
    const X87 cosine = std::cos(X87(angle)), sine = std::sin(X87(angle));
    const auto step = [](X87 c) {
        // The magnitude becomes 1 from one half upwards, and the sign is put back after. The float
        // nearest to pi / 3 lies just above it, so its cosine is just under 0.5 and gives 0, while
        // its sine, about 0.87, gives 1. A NaN, as for an infinite angle, fails both comparisons
        // and gives 0.
        const int32_t s = std::fabs(c) >= 0.5L ? 1 : 0;
        return c < 0 ? -s : s;
    };
    return {step(cosine), step(sine)};
}

void ExpectSameSteps(float angle)
{
    const HalfSteps soft = HalfStepsOf(angle), x87 = X87Steps(angle);
    // A failed ASSERT returns only from this helper, so the sweeps go on and report each differing
    // angle. The hexadecimal form shows the exact float.
    ASSERT_TRUE(soft.cosine == x87.cosine && soft.sine == x87.sine)
        << std::hexfloat << angle << ": " << soft.cosine << "," << soft.sine << " against " << x87.cosine << ","
        << x87.sine;
}

// Every 509th float bit pattern (the full sweep is bench/heading_steps).
TEST(HalfSteps, MatchTheX87CosineAndSineAcrossTheFloats)
{
    SKIP_UNLESS_GLIBC();
    // The counter has 64 bits because the bound, 2^32, does not fit in 32 and a narrower counter
    // would wrap for ever. About 8.4 million patterns are tried, negative numbers, infinities and
    // NaNs among them.
    for (uint64_t bits = 0; bits < uint64_t{1} << 32; bits += 509)
        ExpectSameSteps(__builtin_bit_cast(float, static_cast<uint32_t>(bits)));
}

// Next to the multiples of 30 degrees, where the steps change.
TEST(HalfSteps, MatchTheX87CosineAndSineNextToTheSectorBoundaries)
{
    SKIP_UNLESS_GLIBC();
    for (int64_t k = -100000; k <= 100000; ++k) {
        // The multiple is computed in long double and rounded to float once, at the end, so that
        // it lands on the float closest to the boundary even for large k.
        const float nearest = static_cast<float>(k * std::numbers::pi_v<X87> / 6);
        float below = nearest, above = nearest;
        // Three floats on each side plus the nearest one make seven angles per boundary, which
        // covers both sides of the step change.
        for (int i = 0; i < 3; ++i) below = std::nextafter(below, -INFINITY), above = std::nextafter(above, INFINITY);
        for (float angle = below; angle <= above; angle = std::nextafter(angle, INFINITY)) ExpectSameSteps(angle);
    }
    // The boundary loop never reaches these: infinities and NaN, the extremes of the range, and
    // both signs of zero.
    for (float angle : {0.0f, -0.0f, INFINITY, -INFINITY, NAN, FLT_MAX, -FLT_MAX, FLT_TRUE_MIN}) ExpectSameSteps(angle);
}

#else

// Where long double is not the x87 format there is nothing to compare with:
// the same checks, by the same names, skip.
constexpr const char* kNoX87 = "long double is not the x87 format on this target";
// A TEST_P is needed here too, to give the instantiation above a test to run.
TEST_P(AgainstX87, GeneratedCasesGiveTheSameValueOrFault) { GTEST_SKIP() << kNoX87; }
TEST(AgainstX87, HardCases) { GTEST_SKIP() << kNoX87; }
TEST(AgainstX87, TheRulesConstants) { GTEST_SKIP() << kNoX87; }
TEST(HalfSteps, MatchTheX87CosineAndSineAcrossTheFloats) { GTEST_SKIP() << kNoX87; }
TEST(HalfSteps, MatchTheX87CosineAndSineNextToTheSectorBoundaries) { GTEST_SKIP() << kNoX87; }

#endif  // VERDIGRIS_X87_REFERENCE

}  // namespace
