// Draws the toolkit's picture (a TBitmap) into a device context, crisp:
// every device pixel shows the one picture pixel under it, nothing blended,
// so at a whole factor every pixel becomes a square block (at 150 % the
// 6-pixel cells become 9-pixel squares). The pixels are laid out here and
// handed to SetDIBitsToDevice 1:1, so what shows does not depend on how a
// driver stretches. The window, full screen and the screen saver use it.
#pragma once

#include <windows.h>

#include <vector>

#include "toolkit/Graphics.h"

// Where a picture goes in a space: centred, enlarged by the largest whole
// factor that fits (at least 1), or, where it does not fit as it is,
// reduced by the smallest whole factor that fits.
struct PicturePlacement {
    RECT target;    // in the space's coordinates
    int factor;     // enlargement; 1 when reduced
    int reduction;  // 1 when enlarged or shown as it is
};
PicturePlacement PlacePicture(int pictureWidth, int pictureHeight, int spaceWidth, int spaceHeight);

// `picture` reduced by `by`: its pixel (x * by, y * by) at (x, y), so that by
// 2 or 3 the cells stay whole squares.
TBitmap ReducedPicture(const TBitmap& picture, int by);

// The pixels of `picture` stretched to `width` x `height` without blending:
// device pixel (x, y) shows picture pixel (x * W / width, y * H / height).
// Rows top to bottom, 0xFFRRGGBB, as a 32-bit top-down DIB takes them.
void StretchedPixels(const TBitmap& picture, int width, int height, std::vector<uint32_t>& pixels);

class PicturePainter {
public:
    // Draws `picture` into `target` of `dc`, stretched as StretchedPixels says.
    void Draw(HDC dc, const TBitmap& picture, const RECT& target);
    // Fills `space` black and draws `picture` in it as PlacePicture places it.
    void DrawFitted(HDC dc, const TBitmap& picture, const RECT& space);

private:
    std::vector<uint32_t> pixels;  // the last drawing's, kept between paints
};
