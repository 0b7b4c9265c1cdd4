// verdigris's command line, read before Qt starts, so that --help, --version
// and bad values need no display.
#pragma once

#include <QStringList>
#include <optional>
#include <string>
#include <variant>

#include "app/StartupActions.h"
#include "host/qt/QtHost.h"

struct LaunchOptions {
    StartupActions actions;
    bool fullScreen = false;
    bool showFrameRate = false;        // --fps
    double speed = 1;                  // the timers' pace, --speed
    std::optional<SaverWindow> saver;  // set: run as a screen saver
    // Qt's -platform and -display, when given.
    QString platform, display;
};

// The program ends before starting: with `status`, after printing `out` on
// standard output and `err` on standard error.
struct LaunchExit {
    int status;
    std::string out, err;
};

// The modes a screen saver runs when --modes is not given: chosen because
// they keep changing for hours without an error.
extern const char kSaverModes[];

// `arguments` as the program got them, its name first; `handedWindow` is
// $XSCREENSAVER_WINDOW (empty when unset). Qt's own options (-platform,
// -display, -style and the others that QApplication takes) pass through.
std::variant<LaunchOptions, LaunchExit> ParseCommandLine(const QStringList& arguments, const QString& handedWindow);
