// What the replay tool writes: pictures, grid dumps, and the way every file
// is put in place.
#pragma once

#include <string>
#include <string_view>

#include "app/FieldState.h"
#include "toolkit/Graphics.h"
#include "tools/replay/Script.h"

// Whether this build writes PNG: Qt's image writer encodes it, and the
// WebAssembly build goes without Qt.
#if defined(VERDIGRIS_REPLAY_PNG)
constexpr bool kWritesPng = true;
#else
constexpr bool kWritesPng = false;
#endif

// Throws ScriptError "COMMAND: ..." when this build writes no PNG.
void RequirePng(const std::string& command);

// Binary PPM (P6, maxval 255) or PNG (see RequirePng).
std::string EncodePicture(const TBitmap& picture, ImageFormat format);

// One line per cell, columns outer and rows inner: "c r FieldA FieldB
// Velocity", each value as printf's %.17g writes it.
std::string DumpFields(const FieldState& fields);

// Writes `bytes` to `path` whole or not at all: into a new file beside it,
// then renamed over it. Throws ScriptError naming the file.
void WriteFileAtomically(const std::string& path, std::string_view bytes);
