// verdigris: the window program.
#include <csignal>
#include <iostream>
#include <variant>

#include "app/Entry.h"
#include "host/qt/DisplayCheck.h"
#include "host/qt/QtHost.h"
#include "toolkit/StandardStreams.h"
#include "window/CommandLine.h"
#include "window/Identity.h"

// An error that escapes start-up ends the program with the runtime's report,
// which is what it should do.
int main(int argc, char** argv)  // NOLINT(bugprone-exception-escape)
{
    // Standard error may be a pipe nobody reads any more (a saver started by
    // a daemon that has gone): a write there fails, and the program goes on.
    std::signal(SIGPIPE, SIG_IGN);
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const auto parsed = ParseCommandLine(arguments, qEnvironmentVariable("XSCREENSAVER_WINDOW"));
    if (const auto* exit = std::get_if<LaunchExit>(&parsed)) {
        // Only what there is: a write to standard error flushes standard
        // output first, and a failure there would then lose its reason.
        if (!exit->out.empty()) std::cout << exit->out;
        if (!exit->err.empty()) std::cerr << exit->err;
        return CloseStandardStreams("verdigris", exit->status);
    }
    const LaunchOptions& options = std::get<LaunchOptions>(parsed);
    DisplayCheck display(options.platform, options.display);
    if (display.Problem()) {
        std::cerr << *display.Problem() << '\n';
        return CloseStandardStreams("verdigris", 1);
    }

    QtHost host(argc, argv);
    display.Release();
    SetProgramIdentity();
    host.ShowFrameRate(options.showFrameRate);
    host.SetSpeed(options.speed);
    if (options.saver)
        host.ShowAsSaver(*options.saver);
    else if (options.fullScreen)
        host.StartFullScreen();
    return CloseStandardStreams("verdigris", RunVerdigris(host, argc > 0 ? argv[0] : "verdigris", options.actions));
}
