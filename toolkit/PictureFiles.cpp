/*
 * Encodes a bitmap in memory as a PPM or PNG file, returned as a string of bytes. Both encoders
 * start from the same packed RGB rows, top to bottom and without padding. PNG support is chosen at
 * build time; without it EncodePng throws.
 */
#include "toolkit/PictureFiles.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#if defined(VERDIGRIS_WRITES_PNG)
#include <spng.h>
#endif

namespace {

// The picture's rows as red, green, blue bytes. The pixels are 0xFFRRGGBB
// words, so the bytes come from shifts, the same on either byte order.
std::vector<unsigned char> RgbRows(const TBitmap& picture)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<size_t>(picture.Width()) * picture.Height() * 3);
    for (int y = 0; y < picture.Height(); ++y) {
        const uint32_t* row = picture.Scanline(y);
        for (int x = 0; x < picture.Width(); ++x) {
            // 0xFF102030 becomes 10, 20, 30 in hexadecimal; the top byte is dropped.
            bytes.push_back(static_cast<unsigned char>(row[x] >> 16 & 0xFF));
            bytes.push_back(static_cast<unsigned char>(row[x] >> 8 & 0xFF));
            bytes.push_back(static_cast<unsigned char>(row[x] & 0xFF));
        }
    }
    return bytes;
}

}  // namespace

std::string EncodePpm(const TBitmap& picture)
{
    const std::vector<unsigned char> rgb = RgbRows(picture);
    // A 2 x 1 picture gives an 11-byte header and 6 bytes of pixels.
    std::string bytes = "P6\n" + std::to_string(picture.Width()) + " " + std::to_string(picture.Height()) + "\n255\n";
    bytes.append(rgb.begin(), rgb.end());
    return bytes;
}

#if defined(VERDIGRIS_WRITES_PNG)

std::string EncodePng(const TBitmap& picture)
{
    // Throwing lets the smart pointers below release the context and buffer on each failure.
    const auto fail = [](int code) {
        throw std::runtime_error(std::string("cannot encode PNG: ") + spng_strerror(code));
    };
    const std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> context(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    if (!context) fail(SPNG_EMEM);
    if (int code = spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1)) fail(code);

    spng_ihdr header{};
    header.width = static_cast<uint32_t>(picture.Width());
    header.height = static_cast<uint32_t>(picture.Height());
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    if (int code = spng_set_ihdr(context.get(), &header)) fail(code);

    std::vector<unsigned char> rgb = RgbRows(picture);
    // SPNG_FMT_PNG says the input is already in the header's format, so its length must be width *
    // height * 3. Finalizing writes the closing chunk, which completes the buffer.
    if (int code = spng_encode_image(context.get(), rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE))
        fail(code);

    size_t size = 0;
    int code = 0;
    // The caller owns this buffer, allocated with malloc, hence std::free.
    const std::unique_ptr<void, decltype(&std::free)> buffer(spng_get_png_buffer(context.get(), &size, &code),
                                                             std::free);
    if (!buffer) fail(code);
    // The bytes are copied into the string before the buffer is freed; the size is passed because
    // PNG data contains zero bytes.
    return {static_cast<const char*>(buffer.get()), size};
}

#else

std::string EncodePng(const TBitmap&) { throw std::runtime_error("cannot encode PNG: this build writes no PNG"); }

#endif
