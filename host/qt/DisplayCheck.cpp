/*
 * Tries the candidate platforms in turn and stops at the first that answers or that it cannot
 * judge, leaving no problem set. Only when each one fails are the collected reasons joined into
 * the problem text. The X probe keeps its connection open in the object, while the Wayland probe
 * closes its socket at once.
 */
#include "host/qt/DisplayCheck.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QStringList>
#include <cstring>

#include "toolkit/Printable.h"

namespace {

const char kXTail[] = "; set DISPLAY or use verdigris-replay";
const char kWaylandTail[] = "; set WAYLAND_DISPLAY or use verdigris-replay";

// The platforms Qt tries, in its order: the one asked for (a list may be
// given, separated by ';'), or else Wayland where the environment names a
// Wayland session, then X.
QStringList PlatformsToTry(const QString& given)
{
    const QString asked = given.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : given;
    if (!asked.isEmpty()) return asked.split(';', Qt::SkipEmptyParts);
    QStringList order;
    // The session type alone is enough, so Wayland may be tried with no WAYLAND_DISPLAY;
    // TryWayland then falls back to a default name.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariable("XDG_SESSION_TYPE") == "wayland")
        order << "wayland";
    order << "xcb";
    return order;
}

}  // namespace

DisplayCheck::DisplayCheck(const QString& platform, const QString& display)
{
    std::string lines;
    for (const QString& name : PlatformsToTry(platform)) {
        // A platform's options follow a ':' ("xcb:...").
        const QString base = name.section(':', 0, 0);
        std::optional<std::string> why;
        if (base == "xcb")
            why = TryX(display);
        else if (base.startsWith("wayland"))
            why = TryWayland();
        else
            return;  // Qt's to judge
        // One usable platform is enough: the reasons gathered so far are dropped with the local
        // string.
        if (!why) return;
        lines += (lines.empty() ? "" : "\n") + *why;
    }
    // An empty list of platforms also ends here, with no problem reported.
    if (!lines.empty()) problem = lines;
}

std::optional<std::string> DisplayCheck::TryX(const QString& given)
{
    const QString display = given.isEmpty() ? qEnvironmentVariable("DISPLAY") : given;
    if (display.isEmpty()) return std::string("verdigris: cannot open the display (DISPLAY is not set)") + kXTail;
    int screen = 0;
    connection = xcb_connect(display.toLocal8Bit().constData(), &screen);
    const int error = xcb_connection_has_error(connection);
    if (!error) return std::nullopt;
    // xcb_connect returns an object even on failure, and that must be disconnected too.
    Release();
    // For ":0.3" the part after the last ':' is "0.3" and the field after its '.' is "3", so the
    // text ends in "no screen 3".
    std::string said = "verdigris: cannot open the display '" + Printable(display.toStdString()) + "'";
    // The server answers, but has no screen of the number after the '.'.
    if (error == XCB_CONN_CLOSED_INVALID_SCREEN)
        said += ": it has no screen " + display.section(':', -1).section('.', 1).toStdString();
    return said + kXTail;
}

std::optional<std::string> DisplayCheck::TryWayland()
{
    // A socket handed over by the compositor is Qt's to use.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")) return std::nullopt;
    const QString name =
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "wayland-0" : qEnvironmentVariable("WAYLAND_DISPLAY");
    const std::string said = "verdigris: cannot connect to the Wayland display '" + Printable(name.toStdString()) + "'";
    QString path = name;
    // An absolute name is used as it stands; "wayland-1" under "/run/user/1000" becomes
    // "/run/user/1000/wayland-1".
    if (!name.startsWith('/')) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) return said + " (XDG_RUNTIME_DIR is not set)" + kWaylandTail;
        path = runtime + '/' + name;
    }
    const QByteArray file = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The >= leaves room for the terminating zero, which the zeroed address already holds: with
    // Linux's 108-byte field, 107 bytes fit and 108 do not.
    if (static_cast<size_t>(file.size()) >= sizeof address.sun_path) return said + kWaylandTail;
    std::memcpy(address.sun_path, file.constData(), static_cast<size_t>(file.size()));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return said + kWaylandTail;
    // The leading :: is needed because the local variable hides the function socket. Only the
    // success of connecting counts; nothing is sent.
    const bool connected = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    if (!connected) return said + kWaylandTail;
    return std::nullopt;
}

DisplayCheck::~DisplayCheck() { Release(); }

// May be called repeatedly: the null pointer keeps the destructor from disconnecting a second time
// after an earlier release.
void DisplayCheck::Release()
{
    if (connection) xcb_disconnect(connection);
    connection = nullptr;
}
