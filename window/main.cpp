// verdigris: the window program.
#include <iostream>
#include <variant>

#include "app/Entry.h"
#include "host/qt/DisplayCheck.h"
#include "host/qt/QtHost.h"
#include "window/CommandLine.h"

// An error that escapes start-up ends the program with the runtime's report,
// which is what it should do.
int main(int argc, char** argv)  // NOLINT(bugprone-exception-escape)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const auto parsed = ParseCommandLine(arguments, qEnvironmentVariable("XSCREENSAVER_WINDOW"));
    if (const auto* exit = std::get_if<LaunchExit>(&parsed)) {
        std::cout << exit->out;
        std::cerr << exit->err;
        return exit->status;
    }
    const LaunchOptions& options = std::get<LaunchOptions>(parsed);
    DisplayCheck display(options.platform, options.display);
    if (display.Problem()) {
        std::cerr << *display.Problem() << '\n';
        return 1;
    }

    QtHost host(argc, argv);
    display.Release();
    if (options.saver)
        host.ShowAsSaver(*options.saver);
    else if (options.fullScreen)
        host.StartFullScreen();
    return RunVerdigris(host, argc > 0 ? argv[0] : "verdigris", options.actions);
}
