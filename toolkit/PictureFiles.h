// A picture as a file's bytes: binary PPM, and PNG with only the chunks a
// picture needs (no DPI, no time, no gamma), so that the same picture gives
// the same bytes whichever program or host writes it.
#pragma once

#include <string>

#include "toolkit/Graphics.h"

// Whether this build writes PNG: libspng encodes it, and the WebAssembly
// build goes without it.
#if defined(VERDIGRIS_WRITES_PNG)
constexpr bool kWritesPng = true;
#else
constexpr bool kWritesPng = false;
#endif

// P6, maxval 255: the header, then each row's pixels as red, green, blue.
std::string EncodePpm(const TBitmap& picture);

// 8-bit truecolour PNG, IHDR, IDAT and IEND only. Throws std::runtime_error
// "cannot encode PNG: ..." when it cannot, and in a build that writes no
// PNG.
std::string EncodePng(const TBitmap& picture);
