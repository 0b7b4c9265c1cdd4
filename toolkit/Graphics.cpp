/*
 * Fills clipped rectangles row by row in a bitmap's pixel buffer.
 */
#include "toolkit/Graphics.h"

#include <algorithm>

#include "toolkit/SysUtils.h"

TColor StringToColor(const std::string& text) { return StrToInt(text); }

TBitmap::TBitmap(int width, int height, TColor fill)
    : width(width), height(height), pixels(static_cast<size_t>(width) * height, PixelOf(fill))
{
}

void TCanvas::FillRect(const TRect& rect)
{
    int left = std::max(rect.Left, 0), right = std::min(rect.Right, bitmap.Width());
    int top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, bitmap.Height());
    // A rectangle wholly off one side leaves left at or past right, which std::fill can't take; an
    // inverted height just skips the loop.
    if (left >= right) return;
    uint32_t pixel = PixelOf(brushColor);
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = bitmap.Scanline(y);
        std::fill(row + left, row + right, pixel);
    }
}
