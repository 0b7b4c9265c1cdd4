/*
 * Fits a picture into a space by whole steps. PlacePicture searches for the smallest reduction
 * first and tries enlarging only when that stays 1; ReducedPicture samples with the same
 * rounded-up size, so its bitmap fills the target exactly.
 */
#include "toolkit/Placement.h"

#include <algorithm>

namespace {

// A reduction's size: every `by`-th pixel, the first one included.
int Reduced(int length, int by) { return (length + by - 1) / by; }

}  // namespace

PicturePlacement PlacePicture(int pictureWidth, int pictureHeight, int spaceWidth, int spaceHeight)
{
    int reduction = 1;
    const int largest = std::max(pictureWidth, pictureHeight);
    // Ends at the longer side at the latest, where both sizes are down to one pixel, even if the
    // space is empty. 100x50 in 40x40 stops at 3: 34x17, placed at (3, 11).
    while (reduction < largest &&
           (Reduced(pictureWidth, reduction) > spaceWidth || Reduced(pictureHeight, reduction) > spaceHeight))
        ++reduction;
    int factor = 1;
    if (reduction == 1 && pictureWidth > 0 && pictureHeight > 0)
        factor = std::max(1, std::min(spaceWidth / pictureWidth, spaceHeight / pictureHeight));
    const int width = reduction == 1 ? pictureWidth * factor : Reduced(pictureWidth, reduction);
    const int height = reduction == 1 ? pictureHeight * factor : Reduced(pictureHeight, reduction);
    const int left = (spaceWidth - width) / 2, top = (spaceHeight - height) / 2;
    return {{left, top, left + width, top + height}, factor, reduction};
}

TBitmap ReducedPicture(const TBitmap& picture, int by)
{
    TBitmap reduced(Reduced(picture.Width(), by), Reduced(picture.Height(), by), TColor{0});
    for (int y = 0; y < reduced.Height(); ++y) {
        const uint32_t* source = picture.Scanline(y * by);
        uint32_t* row = reduced.Scanline(y);
        for (int x = 0; x < reduced.Width(); ++x) row[x] = source[x * by];
    }
    return reduced;
}
