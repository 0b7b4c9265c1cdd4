// Whether Qt can open a display, found out before Qt tries: Qt aborts, with a
// core file, when no platform it tries can be used. The platforms are tried
// in Qt's own order (Wayland first where the environment names it, then X);
// a platform other than X and Wayland is left to Qt.
#pragma once

#include <QString>
#include <optional>
#include <string>

class DisplayCheck {
public:
    // `platform` and `display` are Qt's -platform and -display as given on
    // the command line, empty when not given.
    DisplayCheck(const QString& platform, const QString& display);
    // Holds the X connection until Qt has its own: an X server whose last
    // client leaves resets itself, and refuses connections while it does.
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    // What to print when no display can be used: a line for each platform
    // tried, without the last newline.
    const std::optional<std::string>& Problem() const { return problem; }
    void Release();

private:
    // Each returns the line saying why the platform cannot be used, or none.
    std::optional<std::string> TryX(const QString& display);
    static std::optional<std::string> TryWayland();

    std::optional<std::string> problem;
    struct xcb_connection_t* connection = nullptr;
};
