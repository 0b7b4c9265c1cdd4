// verdigris.exe's command line: the window program's options on Windows, as
// on Linux where they are the same. Plain C++, so its tests run anywhere.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "app/StartupActions.h"

struct WindowsLaunch {
    StartupActions actions;
    bool fullScreen = false;
    double speed = 1;  // the timers' pace, --speed
};

// The program ends before starting: with `status`, after printing `out` on
// standard output and `err` on standard error.
struct WindowsExit {
    int status;
    std::string out, err;
};

// `arguments` as the program got them, in UTF-8, its name first. Options
// take their values as "--length 5" or "--length=5", and one dash does as
// well as two.
std::variant<WindowsLaunch, WindowsExit> ParseWindowsCommandLine(const std::vector<std::string>& arguments);
