// What the command line asks of the window as it starts: a walk length typed
// into the edit box first, then controls clicked in order, as a person would.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Forms.h"

enum class StartupClick { Flow, Start, FlowToggle, Frac, Line };

struct StartupActions {
    std::optional<std::string> length;
    std::vector<StartupClick> clicks;
};

// A command-line value that cannot be used; the message names it.
class BadOptionValue : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The names of the modes on the command line, comma-separated, in the order
// of their controls: "flow, start, flow-toggle, frac, line".
std::string ModeNames();

// Mode names in any order and any subset, comma-separated. Each name at most
// once, since a second click would only undo the first. Throws
// BadOptionValue.
std::vector<StartupClick> ParseModes(std::string_view list);

// A walk length: decimal digits, 0 to 2147483647. Throws BadOptionValue.
std::string ParseLength(std::string_view text);

// The timers' pace: a plain decimal number from 0.1 to 10 ("2", "0.5").
// Throws BadOptionValue.
double ParseSpeed(std::string_view text);

// The window programs' help: the usage line and the options they all take,
// with `ownOptions` (lines of options of one program's own) after
// --fullscreen and `closing` after the list.
std::string WindowProgramHelp(std::string_view ownOptions, std::string_view closing);

// Types the length into the window's edit box, then clicks each control,
// each as one event of the application (so an error goes to its report, as
// on screen).
void ApplyStartup(TApplication& application, TForm& form, const StartupActions& actions);
