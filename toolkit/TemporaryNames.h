// The names of the file writer's temporary files, shared by its POSIX and
// Windows forms.
#pragma once

#include <string_view>

// Temporary files are named .verdigris-PID-N.tmp: short, so that they fit
// beside a target whose own name is as long as the file system allows, and
// hidden (on POSIX systems), so that file listings and dialogs do not show
// them.
inline constexpr std::string_view kTemporaryStart = ".verdigris-", kTemporaryEnd = ".tmp";

inline bool AllDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

inline bool IsTemporaryName(std::string_view name)
{
    if (name.size() < kTemporaryStart.size() + kTemporaryEnd.size() || !name.starts_with(kTemporaryStart) ||
        !name.ends_with(kTemporaryEnd))
        return false;
    name.remove_prefix(kTemporaryStart.size());
    name.remove_suffix(kTemporaryEnd.size());
    const size_t dash = name.find('-');
    return dash != std::string_view::npos && AllDigits(name.substr(0, dash)) && AllDigits(name.substr(dash + 1));
}
