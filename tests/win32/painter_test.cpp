// The picture painter: every shown pixel is one of the picture's, in whole
// blocks, and drawn fitted it lands on black in a real device context.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DrawnBitmap.h"
#include "host/win32/PicturePainter.h"

namespace {

TBitmap Numbered(int width, int height)
{
    TBitmap picture(width, height, TColor{0});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.Scanline(y)[x] = 0xFF000000u | static_cast<uint32_t>(y << 12 | x);
    return picture;
}

struct StretchCase {
    std::string name;
    int width, height;               // of the device rectangle, for a 6 x 4 picture
    std::vector<int> columns, rows;  // the picture column and row each device pixel shows
};

class Stretch : public testing::TestWithParam<StretchCase> {};

TEST_P(Stretch, ShowsThePicturePixelUnderEachDevicePixel)
{
    const StretchCase& c = GetParam();
    const TBitmap picture = Numbered(6, 4);
    std::vector<uint32_t> pixels;
    StretchedPixels(picture, c.width, c.height, pixels);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(c.width * c.height));
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            ASSERT_EQ(pixels[y * c.width + x], picture.Pixel(c.columns[x], c.rows[y])) << "at " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Scales, Stretch,
    testing::Values(StretchCase{"OneToOne", 6, 4, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3}},
                    StretchCase{"Double", 12, 8, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}, {0, 0, 1, 1, 2, 2, 3, 3}},
                    // At 150 % a 6-pixel cell is 9 pixels wide: 2, 1, 2, 1, 2, 1.
                    StretchCase{"OneAndAHalf", 9, 6, {0, 0, 1, 2, 2, 3, 4, 4, 5}, {0, 0, 1, 2, 2, 3}}),
    [](const testing::TestParamInfo<StretchCase>& info) { return info.param.name; });

// At 150 % the picture's 601 pixels take 902 device pixels (rounded up):
// still every cell a 9 x 9 square of its colour, the last column whole.
TEST(Scale, KeepsCellsWholeAtOneAndAHalf)
{
    const TBitmap picture = Numbered(601, 457);
    std::vector<uint32_t> pixels;
    ScaledPixels(picture, 902, 686, 144, 96, pixels);
    ASSERT_EQ(pixels.size(), 902u * 686u);
    for (int y = 0; y < 686; ++y)
        for (int x = 0; x < 902; ++x)
            ASSERT_EQ(pixels[y * 902 + x], picture.Pixel(std::min(600, x * 2 / 3), std::min(456, y * 2 / 3)))
                << "at " << x << ", " << y;
    for (int cell = 0; cell < 100; ++cell)  // the cell's six columns in nine device columns
        EXPECT_EQ(pixels[cell * 9 + 8] >> 0 & 0xFFF, static_cast<uint32_t>(cell * 6 + 5)) << cell;
}

// Drawn into a real device context: the bits that come back are the
// picture's, on black around it.
TEST(Painter, DrawsFittedOnBlackIntoADeviceContext)
{
    const TBitmap picture = Numbered(6, 4);
    const int width = 20, height = 10;
    DrawnBitmap drawn(width, height);
    ASSERT_TRUE(drawn.Made());
    const RECT space{0, 0, width, height};
    ::FillRect(drawn.Dc(), &space, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));  // so that black is drawn
    PicturePainter painter;
    painter.DrawFitted(drawn.Dc(), picture, space);
    drawn.Flush();
    // Factor 2: 12 x 8 at (4, 1).
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool inside = x >= 4 && x < 16 && y >= 1 && y < 9;
            const uint32_t expected = inside ? picture.Pixel((x - 4) / 2, (y - 1) / 2) & 0xFFFFFFu : 0;
            ASSERT_EQ(drawn.Pixel(x, y), expected) << "at " << x << ", " << y;
        }
}

}  // namespace
