/*
 * Turns pictures and field grids into bytes and hands finished files to WriteWholeFile. Failures
 * from the PNG encoder and the writer arrive as std::runtime_error and leave as ScriptError, the
 * type RunScript catches to report a script line.
 */
#include "tools/replay/Files.h"

#include <cstdio>
#include <stdexcept>

#include "toolkit/WholeFile.h"

void RequirePng(const std::string& command)
{
    if (!kWritesPng)
        throw ScriptError(command + ": this build writes no PNG (it has no PNG encoder); shots can be .ppm");
}

std::string EncodePicture(const TBitmap& picture, ImageFormat format)
{
    if (format == ImageFormat::Ppm) return EncodePpm(picture);
    RequirePng("png");
    try {
        return EncodePng(picture);
    } catch (const std::runtime_error& error) {
        throw ScriptError(error.what());
    }
}

std::string DumpFields(const FieldState& fields)
{
    std::string text;
    // Room for the longest line: two 11-character integers, three 24-character doubles, four
    // spaces and the newline make 99, so snprintf's length never exceeds what it stored.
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
