// The range scan, the shades and the painters.
#include "view/Display.h"

#include <gtest/gtest.h>

#include "Session.h"
#include "support/CaseName.h"

namespace {

struct Shade {
    double v, max, range;
    TColor green, red;
    friend std::ostream& operator<<(std::ostream& out, const Shade& p)
    {
        return out << "v=" << p.v << " max=" << p.max << " range=" << p.range;
    }
};

class Shades : public testing::TestWithParam<Shade> {};

TEST_P(Shades, StretchTheSpanOverTheIntensities)
{
    const Shade& p = GetParam();
    EXPECT_EQ(GreenShade(p.v, p.max, p.range), p.green);
    EXPECT_EQ(RedShade(p.v, p.max, p.range), p.red);
}

INSTANTIATE_TEST_SUITE_P(Ramps, Shades,
                         testing::Values(Shade{0.1, 0.9, -0.9, 28 << 8, 28},    // 28.33 truncated
                                         Shade{0.9, 0.9, -0.9, 255 << 8, 255},  // the maximum
                                         Shade{0.0, 0.9, -0.9, 0, 0},           // the minimum is black
                                         Shade{-5, 5, -10, 0, 0}, Shade{2.5, 5, -10, 191 << 8, 191},  // 191.25
                                         Shade{300, 255, -255, 300 << 8,
                                               300},                 // above the maximum: red spills into green
                                         Shade{-1, 0, -0.5, 0, 0}),  // below the minimum clamps at 0
                         PrintedCaseName());

TEST(Intensity, FaultsOfAZeroRangeAndOfAHugeQuotient)
{
    EXPECT_THROW(GreenShade(0, 0, 0), EInvalidOp);          // zero by zero
    EXPECT_THROW(RedShade(0.5, 0, 0), EZeroDivide);         // non-zero by zero
    EXPECT_THROW(RedShade(1e300, 0, -1e-300), EInvalidOp);  // 2^63 or more
    EXPECT_NO_THROW(RedShade(1e5, 0, -1e-5));               // 2.55e12 fits 64 bits
}

TEST(Intensity, KeepsOnlyTheLow32BitsOfTheTruncation)
{
    // 255 + 2^32 * 255 / 255 ... gives 2^32 + 255, whose low 32 bits are 255.
    EXPECT_EQ(RedShade(4294967296.0, 0, -255), 255);
    // 2^31 + 255 wraps to a negative 32-bit value, which clamps to 0.
    EXPECT_EQ(RedShade(2147483648.0, 0, -255), 0);
}

TEST(ScanRange, StartsFromZeroAndReadsOnlyFieldA)
{
    FieldState f = SmallState(3, 2);
    f.FieldA[0][0] = 0.5;
    f.FieldA[2][1] = 0.9;
    f.FieldB[1][1] = 7;
    ScanRange(f);
    EXPECT_EQ(f.MaxValue, 0.9);
    EXPECT_EQ(f.MinValue, 0);  // all values positive, yet the minimum is 0
    f.FieldA[1][0] = -2;
    ScanRange(f);
    EXPECT_EQ(f.MinValue, -2);
}

// Paint a 4 x 4 cell field with 6-pixel cells into a 25 x 25 picture: the
// interior 2 x 2 cells are painted, the ring and the leftover pixels not.
class Painter : public testing::Test {
protected:
    Painter() : f(SmallState(1, 1)), bitmap(25, 25, clWhite), canvas(bitmap)
    {
        f.Allocate(25, 25, 6);
        f.FieldA[1][1] = 1;
        f.FieldA[2][1] = 0.5;
        f.FieldB[1][2] = 0.25;
        f.FieldA[2][2] = 0.75;
        f.FieldB[2][2] = 0.75;
        f.FieldA[0][0] = 9;  // the ring is scanned, not painted
        ScanRange(f);
        f.Range = f.MinValue - f.MaxValue;
    }
    uint32_t At(int x, int y) const { return bitmap.Pixel(x, y) & 0xFFFFFF; }

    FieldState f;
    TBitmap bitmap;
    TCanvas canvas;
};

TEST_F(Painter, GreenCellsInsideAWhiteRing)
{
    PaintField(f, canvas);
    EXPECT_EQ(At(5, 5), 0xFFFFFFu);
    EXPECT_EQ(At(6, 6), PixelOf(GreenShade(1, 9, -9)) & 0xFFFFFF);
    EXPECT_EQ(At(11, 11), At(6, 6));
    EXPECT_EQ(At(12, 6), PixelOf(GreenShade(0.5, 9, -9)) & 0xFFFFFF);
    EXPECT_EQ(At(6, 12), 0x000000u);  // FieldA 0: the minimum
    EXPECT_EQ(At(17, 17), PixelOf(GreenShade(0.75, 9, -9)) & 0xFFFFFF);
    EXPECT_EQ(At(18, 18), 0xFFFFFFu);
    EXPECT_EQ(At(24, 24), 0xFFFFFFu);
}

TEST_F(Painter, StrongerGridWinsAndTiesAreRed)
{
    PaintFields(f, canvas);
    EXPECT_EQ(At(6, 6), PixelOf(GreenShade(1, 9, -9)) & 0xFFFFFF);     // a > b
    EXPECT_EQ(At(6, 12), PixelOf(RedShade(0.25, 9, -9)) & 0xFFFFFF);   // b > a
    EXPECT_EQ(At(12, 12), PixelOf(RedShade(0.75, 9, -9)) & 0xFFFFFF);  // a = b
    EXPECT_NE(At(12, 12), 0u);
}

TEST(ZeroField, PaintFieldFailsAtTheFirstCellWithInvalidOp)
{
    FieldState f = SmallState(1, 1);
    f.Allocate(24, 24, 6);
    ScanRange(f);
    f.Range = f.MinValue - f.MaxValue;
    TBitmap bitmap(24, 24, clWhite);
    TCanvas canvas(bitmap);
    EXPECT_THROW(PaintField(f, canvas), EInvalidOp);
    EXPECT_EQ(bitmap.Pixel(6, 6) & 0xFFFFFF, 0xFFFFFFu);  // nothing painted
    f.FieldB[1][1] = 0.5;
    EXPECT_THROW(PaintFields(f, canvas), EZeroDivide);
    f.FieldB[1][1] = 0;
    f.FieldB[2][2] = 0.5;  // a later cell does not matter: the first one fails
    EXPECT_THROW(PaintFields(f, canvas), EInvalidOp);
}

TEST(StartTick, PaintsTheBlockFromSixToTheLastWholeInteriorCell)
{
    Session s;
    s.host.Click(s.form->Button1);
    s.host.Advance(10);
    const FieldState& f = s.Fields();
    EXPECT_EQ(s.Shown(5, 5), 0xFFFFFFu);
    EXPECT_EQ(s.Shown(6, 6), PixelOf(GreenShade(f.FieldA[1][1], f.MaxValue, f.Range)) & 0xFFFFFF);
    EXPECT_EQ(s.Shown(593, 449), PixelOf(GreenShade(f.FieldA[98][74], f.MaxValue, f.Range)) & 0xFFFFFF);
    for (auto [x, y] : {std::pair{594, 449}, {593, 450}, {600, 456}, {300, 5}, {5, 300}})
        EXPECT_EQ(s.Shown(x, y), 0xFFFFFFu) << x << "," << y;
    EXPECT_EQ(f.Range, f.MinValue - f.MaxValue);
    EXPECT_TRUE(s.host.Reports().empty());
}

}  // namespace
