// The arithmetic contract: stores that overflow, divisions by zero and
// conversions past 2^63 fault; everything else passes.
#include <gtest/gtest.h>

#include <cfloat>

#include "toolkit/FloatMath.h"

namespace {

TEST(StoreDouble, OverflowsOnlyWhenTheRoundedValueLeavesTheDoubles)
{
    EXPECT_EQ(StoreDouble(Extended(DBL_MAX)), DBL_MAX);
    // Just above DBL_MAX but below the rounding midpoint: rounds to DBL_MAX.
    EXPECT_EQ(StoreDouble(Extended(DBL_MAX) * (1 + Extended(0x1p-55))), DBL_MAX);
    EXPECT_THROW(StoreDouble(Extended(DBL_MAX) * 2), EOverflow);
    EXPECT_THROW(StoreDouble(-Extended(DBL_MAX) - Extended(DBL_MAX)), EOverflow);
    EXPECT_EQ(StoreDouble(Extended(DBL_MIN) / 4), DBL_MIN / 4);  // underflow passes
}

TEST(StoreDouble, RoundsTheExtendedIntermediateNotTheExactValue)
{
    // 1 + 2^-53 + 2^-70 rounds up in one step, but the 64-bit intermediate
    // first drops 2^-70, leaving a tie that rounds to even.
    Extended sum = Extended(1.0) + (0x1p-53 + 0x1p-70);
    EXPECT_EQ(StoreDouble(sum), 1.0);
    EXPECT_EQ(1.0 + (0x1p-53 + 0x1p-70), 1.0 + 0x1p-52);
}

TEST(Divide, ZeroDenominator)
{
    EXPECT_THROW(Divide(0, 0), EInvalidOp);
    EXPECT_THROW(Divide(-0.0, 0), EInvalidOp);
    EXPECT_THROW(Divide(1, 0), EZeroDivide);
    EXPECT_THROW(Divide(-1e-300, -0.0), EZeroDivide);
    EXPECT_EQ(Divide(1, 4), 0.25);
}

TEST(TruncToInt32, TowardZeroLow32BitsAndInvalidPast2To63)
{
    EXPECT_EQ(TruncToInt32(Extended(28999) / 1000), 28);
    EXPECT_EQ(TruncToInt32(-0.9), 0);
    EXPECT_EQ(TruncToInt32(-1.5), -1);
    EXPECT_EQ(TruncToInt32(Extended(4294967296.0) + 300), 300);
    EXPECT_EQ(TruncToInt32(2147483648.0), INT32_MIN);
    EXPECT_EQ(TruncToInt32(Extended(0x1p63) - 1), -1);
    EXPECT_THROW(TruncToInt32(0x1p63), EInvalidOp);
    EXPECT_THROW(TruncToInt32(-0x1p63), EInvalidOp);
}

}  // namespace
