// Where the picture goes when it is shown on its own (full screen, a screen
// saver, a saver's preview): the same rule on every host, so that each shows
// the same pixels in the same place.
#pragma once

#include "toolkit/Graphics.h"

// Centred in the space, enlarged by the largest whole factor that fits (at
// least 1) or, where it does not fit as it is, reduced by the smallest whole
// factor that fits (see ReducedPicture), so that every shown cell is a whole
// square of pixels.
struct PicturePlacement {
    TRect Target;   // in the space's coordinates
    int Factor;     // enlargement; 1 when reduced
    int Reduction;  // 1 when enlarged or shown as it is
};
PicturePlacement PlacePicture(int pictureWidth, int pictureHeight, int spaceWidth, int spaceHeight);

// `picture` reduced by `by`: its pixel (x * by, y * by) at (x, y), so that by
// 2 or 3 the cells stay whole squares.
TBitmap ReducedPicture(const TBitmap& picture, int by);
