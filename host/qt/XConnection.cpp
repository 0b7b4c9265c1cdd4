/*
 * Looks up Qt's X11 native interface, checking first that qGuiApp exists.
 */
#include "host/qt/XConnection.h"

#include <QGuiApplication>

xcb_connection_t* XConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
