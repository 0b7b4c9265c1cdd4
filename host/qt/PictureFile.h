// The picture as a file or on the clipboard: exactly the picture area a
// person sees, at its own size, as verdigris-replay's `shot` writes it.
#pragma once

#include <QDateTime>
#include <QString>

#include "toolkit/Graphics.h"

// verdigris-YYYY-MM-DD-HHMMSS.png (local time `now`) in the user's Pictures
// folder, or in the home folder when that folder does not exist: saving a
// picture creates no folder.
QString DefaultPicturePath(const QDateTime& now);

// Writes `picture` as PNG to `path`, whole or not at all. Throws
// std::runtime_error with a message naming the file.
void WritePng(const TBitmap& picture, const QString& path);
