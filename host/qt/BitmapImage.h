// A bitmap of ours as Qt's image, without copying: the pixels are 0xFFRRGGBB
// words, which is Qt's RGB32. The image borrows the pixels, so it is good
// while the bitmap lives; copy() it to keep it.
#pragma once

#include <QImage>

#include "toolkit/Graphics.h"

inline QImage ImageOfBitmap(const TBitmap& bitmap)
{
    return QImage(reinterpret_cast<const uchar*>(bitmap.Scanline(0)), bitmap.Width(), bitmap.Height(),
                  static_cast<qsizetype>(bitmap.Width()) * 4, QImage::Format_RGB32);
}
