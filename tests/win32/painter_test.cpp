// The picture painter's arithmetic: where the picture goes in a space, and
// that every shown pixel is one of the picture's, in whole blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/win32/PicturePainter.h"

namespace {

struct PlacementCase {
    std::string name;
    int spaceWidth, spaceHeight;
    RECT target;
    int factor, reduction;
};

class Placement : public testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, CentresTheWholeFactorThatFits)
{
    const PlacementCase& c = GetParam();
    const PicturePlacement place = PlacePicture(601, 457, c.spaceWidth, c.spaceHeight);
    EXPECT_EQ(place.factor, c.factor);
    EXPECT_EQ(place.reduction, c.reduction);
    EXPECT_EQ(place.target.left, c.target.left);
    EXPECT_EQ(place.target.top, c.target.top);
    EXPECT_EQ(place.target.right, c.target.right);
    EXPECT_EQ(place.target.bottom, c.target.bottom);
}

INSTANTIATE_TEST_SUITE_P(Spaces, Placement,
                         testing::Values(PlacementCase{"Exact", 601, 457, {0, 0, 601, 457}, 1, 1},
                                         PlacementCase{"FullHd", 1920, 1080, {359, 83, 1561, 997}, 2, 1},
                                         PlacementCase{"FourK", 3840, 2160, {718, 166, 3122, 1994}, 4, 1},
                                         PlacementCase{"OnePixelShort", 600, 457, {149, 114, 450, 343}, 1, 2},
                                         PlacementCase{"SmallPreview", 152, 112, {15, 10, 136, 102}, 1, 5},
                                         PlacementCase{"OnePixel", 1, 1, {0, 0, 1, 1}, 1, 601}),
                         [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

// A picture whose every pixel differs, so a wrong source pixel shows.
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

TEST(Reduction, KeepsTheTopLeftPixelOfEachBlock)
{
    const TBitmap picture = Numbered(7, 5);
    const TBitmap reduced = ReducedPicture(picture, 3);
    ASSERT_EQ(reduced.Width(), 3);
    ASSERT_EQ(reduced.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(reduced.Pixel(x, y), picture.Pixel(x * 3, y * 3));
}

// Drawn into a real device context: the bits that come back are the
// picture's, on black around it.
TEST(Painter, DrawsFittedOnBlackIntoADeviceContext)
{
    const TBitmap picture = Numbered(6, 4);
    const int width = 20, height = 10;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    const RECT space{0, 0, width, height};
    PicturePainter painter;
    painter.DrawFitted(dc, picture, space);
    ::GdiFlush();
    const auto* shown = static_cast<const uint32_t*>(bits);
    // Factor 2: 12 x 8 at (4, 1).
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool inside = x >= 4 && x < 16 && y >= 1 && y < 9;
            const uint32_t expected = inside ? picture.Pixel((x - 4) / 2, (y - 1) / 2) & 0xFFFFFFu : 0;
            ASSERT_EQ(shown[y * width + x] & 0xFFFFFFu, expected) << "at " << x << ", " << y;
        }
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
}

}  // namespace
