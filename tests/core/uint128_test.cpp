// The two-halves 128-bit integers against the compiler's own, where it has
// one: random operands of every size, with the carries, borrows, shifts
// across the halves and division corrections they bring.
#include "toolkit/UInt128.h"

#include <gtest/gtest.h>

#include <random>

namespace {

#ifdef __SIZEOF_INT128__
using Native = unsigned __int128;

Native ToNative(UInt128 x) { return Native{x.high} << 64 | x.low; }

// Operands whose halves are often 0, all ones or one bit, where faults hide.
uint64_t Half(std::mt19937_64& random)
{
    switch (random() % 6) {
    case 0:
        return 0;
    case 1:
        return ~uint64_t{0};
    case 2:
        return uint64_t{1} << (random() % 64);
    case 3:
        return random() >> (random() % 64);
    default:
        return random();
    }
}
#endif

TEST(UInt128, MatchesTheCompilersOwnType)
{
#ifndef __SIZEOF_INT128__
    GTEST_SKIP() << "no 128-bit integer type here to compare with";
#else
    std::mt19937_64 random(128);
    for (int i = 0; i < 200000 && !HasFailure(); ++i) {
        const UInt128 a{Half(random), Half(random)}, b{Half(random), Half(random)};
        const Native na = ToNative(a), nb = ToNative(b);
        const auto count = static_cast<int32_t>(random() % 128);
        const uint64_t factor = Half(random);
        SCOPED_TRACE(testing::Message() << std::hex << a.high << ":" << a.low << " and " << b.high << ":" << b.low
                                        << std::dec << ", shift " << count);
        ASSERT_EQ(ToNative(a + b), na + nb);
        ASSERT_EQ(ToNative(a - b), na - nb);
        ASSERT_EQ(ToNative(a | b), (na | nb));
        ASSERT_EQ(a < b, na < nb);
        ASSERT_EQ(a == b, na == nb);
        ASSERT_EQ(ToNative(a << count), na << count);
        ASSERT_EQ(ToNative(a >> count), na >> count);
        ASSERT_EQ(ToNative(a * factor), na * factor);
        ASSERT_EQ(ToNative(UInt128::Product(a.low, factor)), Native{a.low} * factor);
        if (na != 0) {
            ASSERT_EQ(a.CountLeadingZeros(), a.high ? __builtin_clzll(a.high) : 64 + __builtin_clzll(a.low));
        }
        if (factor > a.high) {
            const auto [quotient, remainder] = a.DividedBy(factor);
            ASSERT_EQ(quotient, static_cast<uint64_t>(na / factor));
            ASSERT_EQ(remainder, static_cast<uint64_t>(na % factor));
        }
    }
#endif
}

}  // namespace
