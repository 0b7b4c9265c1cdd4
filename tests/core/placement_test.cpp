// Where every host shows the picture on its own (full screen, the savers
// and their previews): centred, enlarged by the largest whole factor that
// fits, or reduced by the smallest whole factor that fits; and the reduction
// itself.
#include "toolkit/Placement.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each named case gives a space for the 601 x 457 picture and the placement expected for it. The
// parameterised test makes one PlacePicture call per case and compares the factor, the reduction
// and all four edges. The table pairs each exact fit with spaces one column or row short of it,
// since that is where the whole number changes. The last test is separate: it runs ReducedPicture
// on a small bitmap and checks which source pixels survive.
struct PlacementCase {
    std::string name;
    int spaceWidth, spaceHeight;
    TRect target;
    int factor, reduction;
};

class Placement : public testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, OfTheDesignedPicture)
{
    const PlacementCase& c = GetParam();
    // For 1920 x 1080, 1920 / 601 gives 3 but 1080 / 457 gives 2, so the smaller factor, 2, wins:
    // 1202 x 914, with Left (1920 - 1202) / 2 = 359 and Top 83. A reduced size rounds up: 152 x
    // 112 needs reduction 5, giving 121 x 92 at 15, 10, because reduction 4 would still be 115
    // rows high.
    const PicturePlacement place = PlacePicture(601, 457, c.spaceWidth, c.spaceHeight);
    EXPECT_EQ(place.Factor, c.factor);
    EXPECT_EQ(place.Reduction, c.reduction);
    EXPECT_EQ(place.Target.Left, c.target.Left);
    EXPECT_EQ(place.Target.Top, c.target.Top);
    EXPECT_EQ(place.Target.Right, c.target.Right);
    EXPECT_EQ(place.Target.Bottom, c.target.Bottom);
}

// XScreenSaver's preview is 725 x 407, Windows' 152 x 112; a 4800 x 3200
// screen at scale 2 is 2400 x 1600 logical pixels, and the factor is chosen
// in device pixels.
INSTANTIATE_TEST_SUITE_P(Spaces, Placement,
                         testing::Values(PlacementCase{"Exact", 601, 457, {0, 0, 601, 457}, 1, 1},
                                         PlacementCase{"FullHd", 1920, 1080, {359, 83, 1561, 997}, 2, 1},
                                         PlacementCase{"TwiceExactly", 1202, 914, {0, 0, 1202, 914}, 2, 1},
                                         PlacementCase{"OneColumnShortOfTwice", 1201, 914, {300, 228, 901, 685}, 1, 1},
                                         PlacementCase{"OneRowShortOfTwice", 1202, 913, {300, 228, 901, 685}, 1, 1},
                                         PlacementCase{"Xga", 1024, 768, {211, 155, 812, 612}, 1, 1},
                                         PlacementCase{"ThreeTimes", 1803, 1371, {0, 0, 1803, 1371}, 3, 1},
                                         PlacementCase{"FourK", 3840, 2160, {718, 166, 3122, 1994}, 4, 1},
                                         PlacementCase{
                                             "FourKAtScaleTwoInDevicePixels", 4800, 3200, {296, 0, 4503, 3199}, 7, 1},
                                         PlacementCase{"OneColumnShort", 600, 457, {149, 114, 450, 343}, 1, 2},
                                         PlacementCase{"OneRowShort", 601, 456, {150, 113, 451, 342}, 1, 2},
                                         PlacementCase{"Short", 640, 400, {169, 85, 470, 314}, 1, 2},
                                         PlacementCase{"XScreenSaverPreview", 725, 407, {212, 89, 513, 318}, 1, 2},
                                         PlacementCase{"HalfExactly", 301, 229, {0, 0, 301, 229}, 1, 2},
                                         PlacementCase{"OneColumnShortOfHalf", 300, 229, {49, 38, 250, 191}, 1, 3},
                                         PlacementCase{"WindowsPreview", 152, 112, {15, 10, 136, 102}, 1, 5},
                                         PlacementCase{"Tiny", 101, 77, {0, 0, 101, 77}, 1, 6},
                                         PlacementCase{"OnePixel", 1, 1, {0, 0, 1, 1}, 1, 601},
                                         PlacementCase{"Nothing", 0, 0, {0, 0, 1, 1}, 1, 601}),
                         [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

TEST(Reduction, KeepsTheTopLeftPixelOfEachBlock)
{
    // Neither side is a multiple of 3, so the last column and row of blocks are partial; they must
    // still yield a pixel, hence 3 x 2 and not 2 x 1.
    TBitmap picture(7, 5, TColor{0});
    // Every pixel gets a distinct value holding its row and column, so a pixel taken from the
    // wrong place cannot match by chance.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) picture.Scanline(y)[x] = 0xFF000000u | static_cast<uint32_t>(y << 12 | x);
    const TBitmap reduced = ReducedPicture(picture, 3);
    // The sizes are asserted because the loop below indexes by them. Its last pixel, (2, 1), must
    // equal source pixel (6, 3), which is 0xFF003006.
    ASSERT_EQ(reduced.Width(), 3);
    ASSERT_EQ(reduced.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(reduced.Pixel(x, y), picture.Pixel(x * 3, y * 3));
}

}  // namespace
