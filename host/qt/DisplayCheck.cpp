#include "host/qt/DisplayCheck.h"

#include <xcb/xcb.h>

DisplayCheck::DisplayCheck(const QString& givenPlatform, const QString& givenDisplay)
{
    const QString platform = givenPlatform.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : givenPlatform;
    if (!platform.isEmpty() && !platform.startsWith("xcb")) return;
    // Left to choose, Qt may use Wayland; it falls back to X by itself.
    if (platform.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return;

    const QString display = givenDisplay.isEmpty() ? qEnvironmentVariable("DISPLAY") : givenDisplay;
    const std::string tail = "; set DISPLAY or use verdigris-replay";
    if (display.isEmpty()) {
        problem = "verdigris: cannot open the display (DISPLAY is not set)" + tail;
        return;
    }
    connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        Release();
        problem = "verdigris: cannot open the display '" + display.toStdString() + "'" + tail;
    }
}

DisplayCheck::~DisplayCheck() { Release(); }

void DisplayCheck::Release()
{
    if (connection) xcb_disconnect(connection);
    connection = nullptr;
}
