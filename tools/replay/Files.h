// What the replay tool writes: pictures, grid dumps, and the way every file
// is put in place.
#pragma once

#include <string>
#include <string_view>

#include "app/FieldState.h"
#include "toolkit/Graphics.h"
#include "toolkit/PictureFiles.h"
#include "tools/replay/Script.h"

// Throws ScriptError "COMMAND: ..." when this build writes no PNG
// (kWritesPng).
void RequirePng(const std::string& command);

// Binary PPM or PNG (see RequirePng). Throws ScriptError.
std::string EncodePicture(const TBitmap& picture, ImageFormat format);

// One line per cell, columns outer and rows inner: "c r FieldA FieldB
// Velocity", each value as printf's %.17g writes it.
std::string DumpFields(const FieldState& fields);

// Writes `bytes` to `path` whole or not at all: into a new file beside it,
// then renamed over it. Throws ScriptError naming the file.
void WriteFileAtomically(const std::string& path, std::string_view bytes);
