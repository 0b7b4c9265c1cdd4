// The saver's preview picture, drawn as its window draws it into a device
// context of the Screen Saver Settings dialog's preview size (152 x 112),
// against the picture reduced the same way: every fifth pixel of every
// fifth row, centred on black. Wine shows nothing one process paints into
// another's window, so the picture is checked here, in a bitmap.
#include <gtest/gtest.h>
#include <windows.h>

#include "Session.h"
#include "host/win32/PicturePainter.h"
#include "win32/DrawnBitmap.h"

namespace {

TEST(SaverPreview, IsTheFramePictureReducedByFiveOnBlack)
{
    Session s;
    s.host.Type(s.form->eMaxLength, "0");
    s.host.Click(s.form->Button3);  // Frac
    s.host.Advance(500);
    ASSERT_NE(s.form->Image1.Picture(), nullptr);
    const TBitmap& picture = *s.form->Image1.Picture();

    const int width = 152, height = 112;
    DrawnBitmap drawn(width, height);
    ASSERT_TRUE(drawn.Made());
    const RECT space{0, 0, width, height};
    PicturePainter painter;
    painter.DrawFitted(drawn.Dc(), picture, space);
    drawn.Flush();

    // 601 x 457 by 5 is 121 x 92 (by 4, 151 x 115, is too tall), at (15, 10).
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool inside = x >= 15 && x < 15 + 121 && y >= 10 && y < 10 + 92;
            const uint32_t expected = inside ? picture.Pixel((x - 15) * 5, (y - 10) * 5) & 0xFFFFFFu : 0;
            differing += drawn.Pixel(x, y) != expected;
        }
    EXPECT_EQ(differing, 0) << "pixels differing from the picture reduced by 5";
}

}  // namespace
