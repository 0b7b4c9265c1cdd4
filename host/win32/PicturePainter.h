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
#include "toolkit/Placement.h"

// The pixels of `picture` stretched to `width` x `height` without blending:
// device pixel (x, y) shows picture pixel (x * W / width, y * H / height).
// Rows top to bottom, 0xFFRRGGBB, as a 32-bit top-down DIB takes them.
void StretchedPixels(const TBitmap& picture, int width, int height, std::vector<uint32_t>& pixels);
// The same at `numerator` / `denominator` device pixels per picture pixel
// (a DPI over 96): device pixel (x, y) shows picture pixel (x * denominator
// / numerator, ...), the last one where that falls outside; at 3/2 each
// 6-pixel cell is a 9-pixel square whatever the rounding of the width.
void ScaledPixels(const TBitmap& picture, int width, int height, int numerator, int denominator,
                  std::vector<uint32_t>& pixels);

class PicturePainter {
public:
    // Draws `picture` into `target` of `dc`, stretched as StretchedPixels says.
    void Draw(HDC dc, const TBitmap& picture, const RECT& target);
    // Draws `picture` into `target` at a scale, as ScaledPixels says.
    void Draw(HDC dc, const TBitmap& picture, const RECT& target, int numerator, int denominator);
    // Fills `space` black and draws `picture` in it as PlacePicture places it.
    void DrawFitted(HDC dc, const TBitmap& picture, const RECT& space);

private:
    void Blit(HDC dc, const RECT& target) const;

    std::vector<uint32_t> pixels;  // the last drawing's, kept between paints
};
