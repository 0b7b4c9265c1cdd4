// Writing a file so that readers see either the old file or the whole new
// one, never a part: the replay tool's pictures and dumps, and the window's
// saved pictures.
#pragma once

#include <string>
#include <string_view>

// Writes `bytes` to `path` whole or not at all: into a new file beside it,
// then renamed over it. Throws std::runtime_error with a message of the form
// "cannot write 'PATH': WHAT: REASON".
void WriteWholeFile(const std::string& path, std::string_view bytes);
