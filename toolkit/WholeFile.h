// Writing a file so that readers see either the old file or the whole new
// one, never a part: the replay tool's pictures and dumps, and the window's
// saved pictures.
#pragma once

#include <string>
#include <string_view>

// Writes `bytes` to `path` whole or not at all, even across a power cut:
// into a new hidden file beside it (.verdigris-PID-N.tmp), synced, renamed
// over it, and the folder synced. Such a file left by a run killed while
// writing is removed by the next write into its folder. Throws
// std::runtime_error with a message of the form "cannot write 'PATH': WHAT:
// REASON", PATH's control characters as \xHH; a PATH holding a NUL is
// refused.
void WriteWholeFile(const std::string& path, std::string_view bytes);
