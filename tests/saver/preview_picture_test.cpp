// The saver's preview picture, drawn as its window draws it into a device
// context of the Screen Saver Settings dialog's preview size (152 x 112),
// against the picture reduced the same way: every fifth pixel of every
// fifth row, centred on black. Wine shows nothing one process paints into
// another's window, so the picture is checked here, in a bitmap.
#include <gtest/gtest.h>
#include <windows.h>

#include "Session.h"
#include "host/win32/PicturePainter.h"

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

    // 601 x 457 by 5 is 121 x 92 (by 4, 151 x 115, is too tall), at (15, 10).
    const auto* shown = static_cast<const uint32_t*>(bits);
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool inside = x >= 15 && x < 15 + 121 && y >= 10 && y < 10 + 92;
            const uint32_t expected = inside ? picture.Pixel((x - 15) * 5, (y - 10) * 5) & 0xFFFFFFu : 0;
            differing += (shown[y * width + x] & 0xFFFFFFu) != expected;
        }
    EXPECT_EQ(differing, 0) << "pixels differing from the picture reduced by 5";
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
}

}  // namespace
