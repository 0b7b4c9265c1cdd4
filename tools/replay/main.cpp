// verdigris-replay: the window's program without a display, driven by a
// script on the headless host's virtual clock.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

#include <filesystem>
#include <vector>

#include "toolkit/WindowsText.h"
#endif

#include "app/Entry.h"
#include "toolkit/Printable.h"
#include "toolkit/StandardStreams.h"
#include "tools/replay/Files.h"
#include "tools/replay/Replay.h"

namespace {

// Goes out through operator<<, not printf, so %.17g and %06d in the text print as they stand.
const char kHelp[] = R"(Usage: verdigris-replay [SCRIPT]
       verdigris-replay --help | --version

Runs Verdigris without a display: the same start-up, window and handlers,
driven by the commands in SCRIPT (standard input when SCRIPT is absent or
"-") on a virtual clock that starts at 0 ms with every timer disabled.

One command a line; blank lines and lines starting with # are skipped.
  click NAME      click a button or the check box, by name (Button1 .. Button4,
                  CBFlow) or caption (Start, Flow toggle, Frac, Line, Flow)
  type TEXT       the edit box's text becomes everything after "type ",
                  verbatim; "type" alone empties it
  tick TIMER [N]  deliver N ticks (default 1) of Timer1 .. Timer4 now; the
                  clock does not move; the timer must be enabled
  wait MS         advance the clock by MS ms; enabled timers tick when due,
                  in order of time, the lower timer first at equal times
  shot FILE       write the 601 x 457 picture area to FILE: binary PPM if it
                  ends in .ppm, PNG if it ends in .png
  dump FILE       write one line "c r FieldA FieldB Velocity" per cell,
                  columns outer and rows inner, values as %.17g
  record PREFIX   from now on every tick that paints the picture writes it as
                  PREFIX-000001.png, PREFIX-000002.png, ...; numbering starts
                  afresh with each record; a tick that fails before painting
                  writes no frame, one that fails part-way through still does
  record off      stop recording (nothing may follow "off")

Every error that the program reports is printed on standard output as
"error: MESSAGE". A script error (unknown command, missing or bad argument,
file that cannot be written) is reported on standard error with its line
number and ends the run with exit status 2. When standard output or standard
error cannot be written, that is said on standard error and the status is 1;
otherwise it is 0. Files are written whole or not at all; file names may not
hold a NUL.

Frames to a video (a tick every 10 ms for Start and Frac, 200 ms for Line):
  ffmpeg -framerate 100 -i PREFIX-%06d.png -vf pad=602:458 -pix_fmt yuv420p video.mp4
)";

// Follows kHelp when kWritesPng is false. The line break right after the opening bracket is part
// of the text and leaves a blank line between the two.
const char kNoPngHelp[] = R"(
This build (WebAssembly) has no PNG writer: a "shot" to a .png file and
"record PREFIX" are script errors that end the run with exit status 2.
PPM shots and dumps work.
)";

// Gives back the exit status, so that a caller can report and leave in one return. The problem is
// printed as it comes: text from the command line has to go through Printable first.
int Usage(const std::string& problem)
{
    std::cerr << "verdigris-replay: " << problem << "\nTry 'verdigris-replay --help'.\n";
    return 2;
}

// Settles the options and checks that the script can be opened before the host exists, so a bad
// command line or name runs nothing of the program. The result is the exit status, which main
// hands on to CloseStandardStreams.
int Run(int argc, char** argv)
{
    if (argc > 2) return Usage("too many arguments");
    // No argument and "-" become the same value here, so one test for standard input covers both.
    const std::string argument = argc == 2 ? argv[1] : "-";
    if (argument == "--help") {
        std::cout << kHelp << (kWritesPng ? "" : kNoPngHelp);
        return 0;
    }
    if (argument == "--version") {
        // The three pieces are joined at compile time, so VERDIGRIS_VERSION must be a string
        // literal.
        std::cout << "verdigris-replay " VERDIGRIS_VERSION "\n";
        return 0;
    }
    // The length test lets a lone "-" through. A script whose own name starts with a dash needs a
    // path in front, such as ./-name.
    if (argument.size() > 1 && argument[0] == '-') return Usage("unknown option '" + Printable(argument) + "'");

    const bool fromInput = argument == "-";
    const std::string scriptName = fromInput ? "standard input" : Printable(argument);
    // Takes the reason as an argument because errno holds none when the script turns out to be a
    // folder.
    auto cannotRead = [&](int reason) {
        std::cerr << "verdigris-replay: cannot read " << (fromInput ? scriptName : "'" + scriptName + "'") << ": "
                  << std::strerror(reason) << '\n';
        return 2;
    };
#if defined(_WIN32)
    // The script's bytes as they are, under its name in UTF-16; Windows opens
    // no folder as a file.
    std::ifstream file;
    if (!fromInput) {
        const std::optional<std::wstring> name = WideFromUtf8(argument);
        if (!name) return cannotRead(EINVAL);
        std::error_code error;
        // With the error argument a failed query returns false instead of throwing, so a missing
        // file goes on to open and is reported there.
        if (std::filesystem::is_directory(*name, error)) return cannotRead(EISDIR);
        file.open(std::filesystem::path(*name), std::ios::binary);
        if (!file) return cannotRead(errno);
    }
#else
    // A folder opens like a file, and only reading it fails.
    struct stat opened {};
    // A failed stat is not reported here: a missing file goes on to open, which gives the reason.
    if ((fromInput ? ::fstat(STDIN_FILENO, &opened) : ::stat(argument.c_str(), &opened)) == 0 &&
        S_ISDIR(opened.st_mode))
        return cannotRead(EISDIR);
    std::ifstream file;
    if (!fromInput) {
        file.open(argument);
        if (!file) return cannotRead(errno);
    }
#endif
    std::istream& script = fromInput ? std::cin : file;

    int status = 0;
    // The lambda names host within host's own initializer. It captures a reference, so it must not
    // run before the constructor is done. It also writes status, which stays 0 if it never runs.
    HeadlessHost host(
        [&](TForm& form) { status = RunScript(script, scriptName, host, dynamic_cast<TForm1&>(form), std::cerr); });
    PrintReports(host, std::cout);
    // argc may be 0, and argv[0] is then null.
    RunVerdigris(host, argc > 0 ? argv[0] : "verdigris-replay");
    // Standard input reads through C's stdio, which keeps a failed read to
    // itself: to the stream it looks like the end.
    if (fromInput && status == 0 && std::ferror(stdin)) {
        // Reached only with status 0, so an earlier script error keeps its own message. Commands
        // read before the failure have already run.
        std::cerr << "standard input: reading the script failed\n";
        return 2;
    }
    return status;
}

}  // namespace

#if defined(_WIN32)
// Windows hands a program its arguments in UTF-16 and its standard streams
// in text mode, which would turn every "\n" into "\r\n" (and read a script's
// Ctrl+Z as its end): the arguments in UTF-8 and the streams binary, as on
// other systems.
int main()
{
    // Has to come before the first read or write on these streams.
    for (FILE* stream : {stdin, stdout, stderr}) ::_setmode(::_fileno(stream), _O_BINARY);
    int argc = 0;
    // The array and its strings are one block, so it is freed only after the loop has copied every
    // argument.
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(Utf8FromWide(wide[i]));
    ::LocalFree(static_cast<void*>(wide));
    std::vector<char*> argv;
    // These pointers lead into the strings of arguments, which must not grow or change from here
    // on.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    // Ends the array with a null pointer, as C programs expect of argv[argc].
    argv.push_back(nullptr);
    // Run is an argument of the call, so it has finished, its output included, before
    // CloseStandardStreams begins.
    return CloseStandardStreams("verdigris-replay", Run(argc, argv.data()));
}
#else
int main(int argc, char** argv) { return CloseStandardStreams("verdigris-replay", Run(argc, argv)); }
#endif
