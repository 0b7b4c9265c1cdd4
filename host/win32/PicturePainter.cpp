#include "host/win32/PicturePainter.h"

#include <algorithm>
#include <cstring>

PicturePlacement PlacePicture(int pictureWidth, int pictureHeight, int spaceWidth, int spaceHeight)
{
    int reduction = 1;
    const int largest = std::max(pictureWidth, pictureHeight);
    while (reduction < largest && ((pictureWidth + reduction - 1) / reduction > spaceWidth ||
                                   (pictureHeight + reduction - 1) / reduction > spaceHeight))
        ++reduction;
    reduction = std::max(1, reduction);
    int factor = 1;
    if (reduction == 1 && pictureWidth > 0 && pictureHeight > 0)
        factor = std::max(1, std::min(spaceWidth / pictureWidth, spaceHeight / pictureHeight));
    const int width = reduction == 1 ? pictureWidth * factor : (pictureWidth + reduction - 1) / reduction;
    const int height = reduction == 1 ? pictureHeight * factor : (pictureHeight + reduction - 1) / reduction;
    const int left = (spaceWidth - width) / 2, top = (spaceHeight - height) / 2;
    return {{left, top, left + width, top + height}, factor, reduction};
}

TBitmap ReducedPicture(const TBitmap& picture, int by)
{
    TBitmap reduced((picture.Width() + by - 1) / by, (picture.Height() + by - 1) / by, TColor{0});
    for (int y = 0; y < reduced.Height(); ++y) {
        const uint32_t* source = picture.Scanline(y * by);
        uint32_t* row = reduced.Scanline(y);
        for (int x = 0; x < reduced.Width(); ++x) row[x] = source[x * by];
    }
    return reduced;
}

void StretchedPixels(const TBitmap& picture, int width, int height, std::vector<uint32_t>& pixels)
{
    const auto rowLength = static_cast<size_t>(std::max(0, width));
    pixels.resize(rowLength * static_cast<size_t>(std::max(0, height)));
    if (pixels.empty() || picture.Width() == 0 || picture.Height() == 0) return;
    std::vector<int> columns(rowLength);
    for (int x = 0; x < width; ++x) columns[x] = static_cast<int>(static_cast<long long>(x) * picture.Width() / width);
    int madeFrom = -1;  // the picture row the previous device row shows
    for (int y = 0; y < height; ++y) {
        const int from = static_cast<int>(static_cast<long long>(y) * picture.Height() / height);
        uint32_t* row = &pixels[static_cast<size_t>(y) * rowLength];
        if (from == madeFrom) {
            std::memcpy(row, row - rowLength, rowLength * sizeof(uint32_t));
            continue;
        }
        const uint32_t* source = picture.Scanline(from);
        for (int x = 0; x < width; ++x) row[x] = source[columns[x]];
        madeFrom = from;
    }
}

void PicturePainter::Draw(HDC dc, const TBitmap& picture, const RECT& target)
{
    const int width = target.right - target.left, height = target.bottom - target.top;
    if (width <= 0 || height <= 0) return;
    StretchedPixels(picture, width, height, pixels);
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

void PicturePainter::DrawFitted(HDC dc, const TBitmap& picture, const RECT& space)
{
    ::FillRect(dc, &space, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    const PicturePlacement place =
        PlacePicture(picture.Width(), picture.Height(), space.right - space.left, space.bottom - space.top);
    const RECT target{space.left + place.target.left, space.top + place.target.top, space.left + place.target.right,
                      space.top + place.target.bottom};
    if (place.reduction == 1) return Draw(dc, picture, target);
    Draw(dc, ReducedPicture(picture, place.reduction), target);
}
