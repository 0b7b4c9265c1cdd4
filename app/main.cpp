// verdigris: the window program.
#include <iostream>
#include <variant>

#include "app/Entry.h"
#include "host/qt/CommandLine.h"
#include "host/qt/QtHost.h"
#include "toolkit/StandardStreams.h"

// An error that escapes start-up ends the program with the runtime's report,
// which is what it should do.
int main(int argc, char** argv)  // NOLINT(bugprone-exception-escape)
{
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
    DisplayCheck display(options);
    if (display.Problem()) {
        std::cerr << *display.Problem() << '\n';
        return CloseStandardStreams("verdigris", 1);
    }

    QtHost host(argc, argv);
    display.Release();
    if (options.saver)
        host.ShowAsSaver(*options.saver);
    else if (options.fullScreen)
        host.StartFullScreen();
    return CloseStandardStreams("verdigris", RunVerdigris(host, argc > 0 ? argv[0] : "verdigris", options.actions));
}
