// The arguments Windows starts a screen saver with: "/s" to run full screen,
// "/p HWND" to draw in the preview window of the Screen Saver Settings
// dialog, "/c" (or no argument at all) for the settings. Plain C++, so its
// tests run on every target.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SaverRequest {
    enum class Action { Settings, FullScreen, Preview };
    Action action = Action::Settings;
    // The window handle as a number: the preview's parent for Preview, the
    // settings dialog's owner for Settings ("/c:HWND"); 0 when none.
    uint64_t window = 0;

    friend bool operator==(const SaverRequest&, const SaverRequest&) = default;
};

// `arguments` without the program's name. Either case, "-" as well as "/",
// and ":" or a separate argument before the handle ("/p:1234", "/p 1234").
// Nothing when they are not a screen saver's: an unknown letter, a preview
// without a window, a bad handle or anything left over.
std::optional<SaverRequest> ParseSaverArguments(const std::vector<std::string>& arguments);
