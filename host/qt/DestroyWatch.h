// The screen saver's promise to end within milliseconds when its window is
// destroyed, kept even while a tick holds the main thread: a walk of two
// billion steps takes half a minute, and Qt sees no X event meanwhile.
#pragma once

#include <string>

// From now until the process ends, a thread of its own, on a connection of
// its own to `display` (empty: $DISPLAY), waits for X window `id` to be
// destroyed and then ends the process with status 0. Returns false, starting
// nothing, when the display cannot be opened.
bool EndWhenDestroyed(const std::string& display, unsigned long id);
