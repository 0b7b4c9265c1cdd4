/*
 * Watches a window made by another program over the application's own X connection. The
 * constructor asks the server to report structure changes and installs this object as an event
 * filter, which passes new sizes to OnResized. Size asks the server afresh at each call.
 */
#include "host/qt/HandedWindow.h"

#include <QCoreApplication>
#include <cstdlib>

#include "host/qt/XConnection.h"

HandedWindow::HandedWindow(unsigned long id) : id(id)
{
    xcb_connection_t* connection = XConnection();
    if (!connection) return;
    // Our client's event mask on that window is ours alone; keep what Qt
    // may already have selected there (it does on the root window).
    const Freed<xcb_get_window_attributes_reply_t> attributes{
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr)};
    if (!attributes.reply) return;  // no window of that id: a pixmap's, or none
    isWindow = true;
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | attributes.reply->your_event_mask;
    xcb_change_window_attributes(connection, id, XCB_CW_EVENT_MASK, &mask);
    // The request has no reply to wait for, so without a flush it could stay in xcb's buffer.
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

HandedWindow::~HandedWindow()
{
    // The application may already be gone, and its filters with it.
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

// For ":0.1" screen is 1, so the iterator moves once, to the second root. A number past the last
// screen leaves rem at 0 and gives 0.
unsigned long HandedWindow::Root(const std::string& display)
{
    xcb_connection_t* connection = XConnection();
    if (!connection) return 0;
    char* host = nullptr;
    int number = 0, screen = 0;
    if (xcb_parse_display(display.empty() ? nullptr : display.c_str(), &host, &number, &screen))
        std::free(host);
    else
        screen = 0;
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; roots.rem > 0 && screen > 0; --screen) xcb_screen_next(&roots);
    return roots.rem > 0 ? roots.data->root : 0;
}

QSize HandedWindow::Size() const
{
    xcb_connection_t* connection = XConnection();
    if (!connection) return {};
    const Freed<xcb_get_geometry_reply_t> geometry{
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr)};
    // The empty QSize is invalid, so isEmpty() holds. A pixmap does have a geometry, so a size
    // alone does not prove a window.
    if (!geometry.reply) return {};
    return {geometry.reply->width, geometry.reply->height};
}

bool HandedWindow::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks events sent by a client; masking it off lets those count too.
    if ((event->response_type & 0x7F) != XCB_CONFIGURE_NOTIFY) return false;
    auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
    if (configure->window == id && OnResized) OnResized(QSize(configure->width, configure->height));
    // False lets Qt handle the event as well.
    return false;
}
