#include "tools/replay/Files.h"

#if defined(VERDIGRIS_REPLAY_PNG)
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#endif
#include <cstdio>
#include <stdexcept>

#include "toolkit/WholeFile.h"

namespace {

std::string EncodePpm(const TBitmap& picture)
{
    std::string bytes = "P6\n" + std::to_string(picture.Width()) + " " + std::to_string(picture.Height()) + "\n255\n";
    bytes.reserve(bytes.size() + static_cast<size_t>(picture.Width()) * picture.Height() * 3);
    for (int y = 0; y < picture.Height(); ++y) {
        const uint32_t* row = picture.Scanline(y);
        for (int x = 0; x < picture.Width(); ++x) {
            bytes += static_cast<char>(row[x] >> 16 & 0xFF);
            bytes += static_cast<char>(row[x] >> 8 & 0xFF);
            bytes += static_cast<char>(row[x] & 0xFF);
        }
    }
    return bytes;
}

#if defined(VERDIGRIS_REPLAY_PNG)
std::string EncodePng(const TBitmap& picture)
{
    // The pixels are 0xFFRRGGBB, Qt's RGB32, so the image can wrap them.
    const QImage image(reinterpret_cast<const uchar*>(picture.Scanline(0)), picture.Width(), picture.Height(),
                       static_cast<qsizetype>(picture.Width()) * 4, QImage::Format_RGB32);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) throw ScriptError("cannot encode PNG: " + writer.errorString().toStdString());
    return buffer.data().toStdString();
}
#else
std::string EncodePng(const TBitmap&)
{
    RequirePng("png");
    return {};
}
#endif

}  // namespace

void RequirePng(const std::string& command)
{
    if (!kWritesPng)
        throw ScriptError(command + ": this build writes no PNG (it has no Qt image writer); shots can be .ppm");
}

std::string EncodePicture(const TBitmap& picture, ImageFormat format)
{
    return format == ImageFormat::Ppm ? EncodePpm(picture) : EncodePng(picture);
}

std::string DumpFields(const FieldState& fields)
{
    std::string text;
    char line[128];
    for (int32_t c = 0; c < fields.Cols; ++c) {
        for (int32_t r = 0; r < fields.Rows; ++r) {
            const int length = std::snprintf(line, sizeof line, "%d %d %.17g %.17g %.17g\n", c, r, fields.FieldA[c][r],
                                             fields.FieldB[c][r], fields.Velocity[c][r]);
            text.append(line, static_cast<size_t>(length));
        }
    }
    return text;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    try {
        WriteWholeFile(path, bytes);
    } catch (const std::runtime_error& error) {
        throw ScriptError(error.what());
    }
}
