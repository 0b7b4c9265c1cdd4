// Whether Qt can open its display, found out before Qt tries (Qt aborts when
// it cannot). Only X is tried; another platform is left to Qt.
#pragma once

#include <QString>
#include <optional>
#include <string>

class DisplayCheck {
public:
    // `platform` and `display` are Qt's -platform and -display as given on
    // the command line, empty when not given.
    DisplayCheck(const QString& platform, const QString& display);
    // Holds the connection until Qt has its own: an X server whose last
    // client leaves resets itself, and refuses connections while it does.
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    // The line to print when the display cannot be opened.
    const std::optional<std::string>& Problem() const { return problem; }
    void Release();

private:
    std::optional<std::string> problem;
    struct xcb_connection_t* connection = nullptr;
};
