/*
 * Turns a picture into device pixels by choosing one source pixel for each, and sends the result
 * to a device context unscaled. Both Draw overloads fill the shared `pixels` buffer through
 * LayOutPixels and then call Blit, which relies on the buffer having been laid out for that same
 * target. DrawFitted works out a placement, blackens the margins and passes the rest to the
 * stretching Draw.
 */
#include "host/win32/PicturePainter.h"

#include <algorithm>
#include <cstring>

namespace {

// Device pixel x shows picture pixel column(x), and y row(y).
template <class Column, class Row>
void LayOutPixels(const TBitmap& picture, int width, int height, Column column, Row row, std::vector<uint32_t>& pixels)
{
    // Negative sizes count as 0, so the cast to size_t cannot turn them into huge lengths.
    const auto rowLength = static_cast<size_t>(std::max(0, width));
    pixels.resize(rowLength * static_cast<size_t>(std::max(0, height)));
    if (pixels.empty() || picture.Width() == 0 || picture.Height() == 0) return;
    std::vector<int> columns(rowLength);
    // The column mapping is the same for every row, so its divisions are done once here. The clamp
    // repeats the last column where the mapping runs past the picture.
    for (int x = 0; x < width; ++x) columns[x] = std::min(picture.Width() - 1, column(x));
    int madeFrom = -1;  // the picture row the previous device row shows
    for (int y = 0; y < height; ++y) {
        const int from = std::min(picture.Height() - 1, row(y));
        uint32_t* line = &pixels[static_cast<size_t>(y) * rowLength];
        // Enlarging shows a picture row several times; the repeats are copied from the device row
        // above. `madeFrom` starts at -1, so the first row never takes this branch and there is
        // always a row above.
        if (from == madeFrom) {
            std::memcpy(line, line - rowLength, rowLength * sizeof(uint32_t));
            continue;
        }
        const uint32_t* source = picture.Scanline(from);
        for (int x = 0; x < width; ++x) line[x] = source[columns[x]];
        madeFrom = from;
    }
}

// The product is formed in 64 bits so that large sizes don't overflow before the division, which
// rounds down. Going from 4 pixels to 6, positions 0 to 5 give 0, 0, 1, 2, 2, 3.
int Share(int at, int of, int in) { return static_cast<int>(static_cast<long long>(at) * of / in); }

}  // namespace

void StretchedPixels(const TBitmap& picture, int width, int height, std::vector<uint32_t>& pixels)
{
    LayOutPixels(
        picture, width, height, [&](int x) { return Share(x, picture.Width(), width); },
        [&](int y) { return Share(y, picture.Height(), height); }, pixels);
}

void ScaledPixels(const TBitmap& picture, int width, int height, int numerator, int denominator,
                  std::vector<uint32_t>& pixels)
{
    // One mapping serves both axes. At 3/2, device pixel 8 gives 8 * 2 / 3 = 5; in a picture 5
    // pixels wide LayOutPixels clamps that to column 4.
    const auto at = [=](int device) { return Share(device, denominator, numerator); };
    LayOutPixels(picture, width, height, at, at, pixels);
}

// Reads width * height values from `pixels`, so it must follow a layout for a target of the same
// size. At 32 bits per pixel the rows need no padding.
void PicturePainter::Blit(HDC dc, const RECT& target) const
{
    const int width = target.right - target.left, height = target.bottom - target.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, as the picture's rows are
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    ::SetDIBitsToDevice(dc, target.left, target.top, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                        static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
}

void PicturePainter::Draw(HDC dc, const TBitmap& picture, const RECT& target)
{
    const int width = target.right - target.left, height = target.bottom - target.top;
    if (width <= 0 || height <= 0) return;
    StretchedPixels(picture, width, height, pixels);
    Blit(dc, target);
}

void PicturePainter::Draw(HDC dc, const TBitmap& picture, const RECT& target, int numerator, int denominator)
{
    const int width = target.right - target.left, height = target.bottom - target.top;
    // Share divides by the numerator, so a zero must be stopped here.
    if (width <= 0 || height <= 0 || numerator <= 0 || denominator <= 0) return;
    ScaledPixels(picture, width, height, numerator, denominator, pixels);
    Blit(dc, target);
}

void PicturePainter::DrawFitted(HDC dc, const TBitmap& picture, const RECT& space)
{
    const PicturePlacement place =
        PlacePicture(picture.Width(), picture.Height(), space.right - space.left, space.bottom - space.top);
    const RECT target{space.left + place.Target.Left, space.top + place.Target.Top, space.left + place.Target.Right,
                      space.top + place.Target.Bottom};
    // Black around the picture only, so that the picture is never wiped
    // between two paints (no flicker).
    const auto black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    // The top and bottom strips span the whole width and the side strips only the picture's
    // height, so no corner is filled twice.
    const RECT margins[] = {{space.left, space.top, space.right, target.top},
                            {space.left, target.bottom, space.right, space.bottom},
                            {space.left, target.top, target.left, target.bottom},
                            {target.right, target.top, space.right, target.bottom}};
    // A picture that touches an edge of the space leaves an empty or inverted strip there, which
    // is skipped.
    for (const RECT& margin : margins)
        if (margin.right > margin.left && margin.bottom > margin.top) ::FillRect(dc, &margin, black);
    // Unreduced, the picture is drawn directly. Otherwise the reduced copy is a temporary that
    // lasts until Draw returns, by which time its pixels are in the buffer and on the device.
    if (place.Reduction == 1) return Draw(dc, picture, target);
    Draw(dc, ReducedPicture(picture, place.Reduction), target);
}
