#include "host/qt/HandedWindow.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>

namespace {

xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

}  // namespace

HandedWindow::HandedWindow(unsigned long id) : id(id)
{
    xcb_connection_t* connection = Connection();
    if (!connection) return;
    // Our client's event mask on that window is ours alone; keep what Qt
    // may already have selected there (it does on the root window).
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
    if (!attributes) return;  // no window of that id: a pixmap's, or none
    isWindow = true;
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | attributes->your_event_mask;
    std::free(attributes);
    xcb_change_window_attributes(connection, id, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

HandedWindow::~HandedWindow()
{
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

unsigned long HandedWindow::Root()
{
    xcb_connection_t* connection = Connection();
    return connection ? xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root : 0;
}

QSize HandedWindow::Size() const
{
    xcb_connection_t* connection = Connection();
    if (!connection) return {};
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (!geometry) return {};
    const QSize size(geometry->width, geometry->height);
    std::free(geometry);
    return size;
}

bool HandedWindow::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_CONFIGURE_NOTIFY) return false;
    auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
    if (configure->window == id && OnResized) OnResized(QSize(configure->width, configure->height));
    return false;
}
