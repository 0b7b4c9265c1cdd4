// Qt's own connection to the X server, for the few requests Qt does not make
// for us, and replies freed when they go out of scope.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>

// Qt's connection; none when Qt runs on another platform or has not started.
xcb_connection_t* XConnection();

// An xcb reply, freed at the end of its scope; may hold none.
template <class Reply>
struct Freed {
    Reply* reply;
    ~Freed() { std::free(reply); }
};
