#include "host/qt/DestroyWatch.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

[[noreturn]] void End()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace

bool EndWhenDestroyed(const std::string& display, unsigned long id)
{
    xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    // Event masks are per client, so this one leaves Qt's own alone.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, id, XCB_CW_EVENT_MASK, &mask);
    // Asked after the mask is set: a window gone before that sends no event.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
    if (!attributes) End();
    std::free(attributes);

    // The thread and its connection last as long as the process.
    std::thread([connection, id] {
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
            const bool destroyed = (event->response_type & 0x7F) == XCB_DESTROY_NOTIFY &&
                                   reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == id;
            std::free(event);
            if (destroyed) End();
        }
        // The connection broke: the X server is gone, which Qt's own
        // connection reports in its turn.
    }).detach();
    return true;
}
