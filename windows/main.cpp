// verdigris.exe: the window program on Windows, TForm1 on the Win32 host.
// A GUI program (no console of its own): --help, --version and a bad
// option write to the standard streams it was given, as from a console or
// under Wine; started from Explorer it has none, and the text goes nowhere.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "app/Entry.h"
#include "host/win32/Win32Host.h"
#include "toolkit/StandardStreams.h"
#include "toolkit/WindowsText.h"
#include "windows/CommandLine.h"

// The arguments in UTF-8 and the streams binary (so that "\n" stays "\n"),
// as on other systems. An error that escapes start-up ends the program with
// the runtime's report, which is what it should do.
int main()  // NOLINT(bugprone-exception-escape)
{
    for (FILE* stream : {stdout, stderr}) ::_setmode(::_fileno(stream), _O_BINARY);
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
    ::LocalFree(static_cast<void*>(wide));

    const auto parsed = ParseWindowsCommandLine(arguments);
    if (const auto* exit = std::get_if<WindowsExit>(&parsed)) {
        if (!exit->out.empty()) std::cout << exit->out;
        if (!exit->err.empty()) std::cerr << exit->err;
        return CloseStandardStreams("verdigris", exit->status);
    }
    const WindowsLaunch& launch = std::get<WindowsLaunch>(parsed);
    Win32Host host;
    host.SetSpeed(launch.speed);
    if (launch.fullScreen) host.StartFullScreen();
    return RunVerdigris(host, arguments.empty() ? "verdigris" : arguments.front(), launch.actions);
}
