/*
 * Reads a screen saver's arguments in two steps: first the shape (a letter, perhaps a handle,
 * nothing left over), then what that letter allows. Full screen refuses a handle, the preview
 * requires one, and the settings take either.
 */
#include "windows/saver/SaverArguments.h"

#include <cctype>
#include <limits>

namespace {

// A window handle as Windows writes it for a screen saver: decimal digits,
// not 0, fitting in 64 bits.
std::optional<uint64_t> WindowHandle(const std::string& text)
{
    // The largest 64-bit value, 18446744073709551615, has 20 digits. Leading zeros count towards
    // the limit.
    if (text.empty() || text.size() > 20) return std::nullopt;
    uint64_t value = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9') return std::nullopt;
        const auto next = static_cast<uint64_t>(digit - '0');
        // Tested before multiplying, since unsigned arithmetic would wrap silently. With
        // 1844674407370955161 so far, a 5 still fits and a 6 is refused.
        if (value > (std::numeric_limits<uint64_t>::max() - next) / 10) return std::nullopt;
        value = value * 10 + next;
    }
    if (value == 0) return std::nullopt;
    return value;
}

}  // namespace

std::optional<SaverRequest> ParseSaverArguments(const std::vector<std::string>& arguments)
{
    if (arguments.empty()) return SaverRequest{};
    const std::string& first = arguments[0];
    if (first.size() < 2 || (first[0] != '/' && first[0] != '-')) return std::nullopt;
    // tolower is undefined for negative values, which a plain char of a UTF-8 byte can have.
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(first[1])));

    // The handle: after a ':' in the same argument, or the next argument.
    std::optional<std::string> handle;
    size_t used = 1;
    if (first.size() > 2) {
        if (first[2] != ':') return std::nullopt;
        // "/c:" gives an empty handle, not an absent one, so WindowHandle refuses it.
        handle = first.substr(3);
    } else if (arguments.size() > 1) {
        handle = arguments[1];
        used = 2;
    }
    if (arguments.size() > used) return std::nullopt;

    SaverRequest request;
    switch (letter) {
    case 's':
        if (handle) return std::nullopt;
        request.action = SaverRequest::Action::FullScreen;
        return request;
    case 'p':
    case 'c': {
        request.action = letter == 'p' ? SaverRequest::Action::Preview : SaverRequest::Action::Settings;
        if (!handle) {
            if (letter == 'p') return std::nullopt;
            return request;
        }
        const std::optional<uint64_t> window = WindowHandle(*handle);
        if (!window) return std::nullopt;
        request.window = *window;
        return request;
    }
    default:
        return std::nullopt;
    }
}
