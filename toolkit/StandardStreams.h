// A program's last word on its own output: output that never reached its
// file (a full disk, a closed pipe) is an error like any other.
#pragma once

#include <string_view>

// Flushes and closes standard output and flushes standard error. When either
// could not be written, says so on standard error (when that still works)
// as "PROGRAM: cannot write standard output: REASON" and returns 1 in place
// of a `status` of 0; otherwise returns `status`. Call it last, on the way
// out of main.
int CloseStandardStreams(std::string_view program, int status);
