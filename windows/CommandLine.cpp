/*
 * Turns the argument list into either launch settings or an exit status with its text, and prints
 * nothing itself. One pass checks each argument against the option table and keeps the raw values;
 * help, version and the values are dealt with only afterwards, in that order. So an unknown option
 * is reported even beside --help, while a bad speed beside --help is not.
 */
#include "windows/CommandLine.h"

#include <optional>
#include <string_view>

#include "toolkit/Printable.h"

namespace {

const char kClosing[] = R"(Exit status: 0; 1 when standard output or standard error cannot be written;
2 for a bad option.
)";

WindowsExit Usage(const std::string& problem)
{
    return {2, "", "verdigris: " + Printable(problem) + "\nTry 'verdigris --help'.\n"};
}

struct Option {
    std::string_view name;
    bool takesValue;
};

constexpr Option kOptions[] = {{"modes", true}, {"length", true}, {"speed", true},   {"fullscreen", false},
                               {"help", false}, {"h", false},     {"version", false}};

}  // namespace

std::variant<WindowsLaunch, WindowsExit> ParseWindowsCommandLine(const std::vector<std::string>& arguments)
{
    WindowsLaunch launch;
    std::optional<std::string> modes, length, speed;
    bool help = false, version = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.size() < 2 || argument[0] != '-') return Usage("unexpected argument '" + argument + "'");
        // A lone "--" leaves an empty word here, which matches no option and is reported as
        // unknown.
        std::string_view word = std::string_view(argument).substr(argument[1] == '-' ? 2 : 1);
        std::optional<std::string> value;
        // Only the first '=' splits. "--length=" yields an empty value, which counts as given and
        // is left to ParseLength to judge.
        if (const size_t equals = word.find('='); equals != std::string_view::npos) {
            value = std::string(word.substr(equals + 1));
            word = word.substr(0, equals);
        }
        const Option* option = nullptr;
        for (const Option& known : kOptions)
            if (known.name == word) option = &known;
        if (!option) return Usage("Unknown option '" + std::string(word) + "'.");
        if (!option->takesValue && value) return Usage("Unexpected value after '" + argument + "'.");
        if (option->takesValue && !value) {
            if (i + 1 == arguments.size()) return Usage("Missing value after '" + argument + "'.");
            // The next argument is taken whatever it looks like, so "--length --help" makes
            // "--help" the length.
            value = arguments[++i];
        }
        // A repeated option replaces its earlier value.
        if (word == "modes") modes = value;
        if (word == "length") length = value;
        if (word == "speed") speed = value;
        if (word == "fullscreen") launch.fullScreen = true;
        if (word == "help" || word == "h") help = true;
        if (word == "version") version = true;
    }
    if (help) return WindowsExit{0, WindowProgramHelp("", kClosing), ""};
    if (version) return WindowsExit{0, "verdigris " VERDIGRIS_VERSION "\n", ""};
    try {
        // The first value that throws is the one reported: speed, then length, then modes.
        if (speed) launch.speed = ParseSpeed(*speed);
        if (length) launch.actions.length = ParseLength(*length);
        if (modes) launch.actions.clicks = ParseModes(*modes);
    } catch (const BadOptionValue& error) {
        return Usage(error.what());
    }
    return launch;
}
