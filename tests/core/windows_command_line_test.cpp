// verdigris.exe's command line: what each option asks for, and the message
// and exit status of what it refuses. Plain C++, so it runs on every target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/CommandLine.h"

namespace {

// The program's name goes in front, as in a real argument list, so the cases hold only what
// follows it. The vector is taken by value, so the insertion changes a copy. The result is either
// a launch or an exit, never both.
std::variant<WindowsLaunch, WindowsExit> Parse(std::vector<std::string> options)
{
    options.insert(options.begin(), "verdigris.exe");
    return ParseWindowsCommandLine(options);
}

// The name becomes the end of the generated test's name, as in
// Options/Launches.AskForWhatTheySay/OneDash, so it must be unique in the suite and made of
// letters and digits.
struct LaunchCase {
    std::string name;
    std::vector<std::string> options;
    // The text as typed, not a number. No value means that the option was absent, which differs
    // from "0".
    std::optional<std::string> length;
    std::vector<StartupClick> clicks;
    bool fullScreen;
    double speed;
};

class Launches : public testing::TestWithParam<LaunchCase> {};

TEST_P(Launches, AskForWhatTheySay)
{
    const LaunchCase& c = GetParam();
    const auto parsed = Parse(c.options);
    // The refusal's message is read only when the assertion fails, so std::get cannot throw for a
    // case that parsed well. A failure also ends the test before the launch is read.
    ASSERT_TRUE(std::holds_alternative<WindowsLaunch>(parsed)) << std::get<WindowsExit>(parsed).err;
    const WindowsLaunch& launch = std::get<WindowsLaunch>(parsed);
    EXPECT_EQ(launch.actions.length, c.length);
    EXPECT_EQ(launch.actions.clicks, c.clicks);
    EXPECT_EQ(launch.fullScreen, c.fullScreen);
    // Exact comparison is sound here, since 0.25, 1 and 10 have exact doubles.
    EXPECT_EQ(launch.speed, c.speed);
}

// The accepted forms: a value after a space or an equals sign, one dash or two, and modes kept in
// the order given, line before flow. A length of 0 and a speed of 10 are valid; without options
// the speed is 1.
INSTANTIATE_TEST_SUITE_P(
    Options, Launches,
    testing::Values(LaunchCase{"None", {}, std::nullopt, {}, false, 1},
                    LaunchCase{"ModesInTheirOrder",
                               {"--modes", "line,flow"},
                               std::nullopt,
                               {StartupClick::Line, StartupClick::Flow},
                               false,
                               1},
                    LaunchCase{
                        "ValuesAfterEquals", {"--length=0", "--modes=frac"}, "0", {StartupClick::Frac}, false, 1},
                    LaunchCase{"OneDash", {"-length", "7", "-fullscreen"}, "7", {}, true, 1},
                    LaunchCase{"Speed", {"--speed", "0.25"}, std::nullopt, {}, false, 0.25},
                    LaunchCase{"FastestSpeed", {"--speed=10"}, std::nullopt, {}, false, 10}),
    [](const testing::TestParamInfo<LaunchCase>& info) { return info.param.name; });

struct RefusalCase {
    std::string name;
    std::vector<std::string> options;
    // Any part of the message will do, so the wording around it may change without breaking the
    // case.
    std::string named;  // what the message must say
};

class Refusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, NameWhatIsWrongAndEndWithTwo)
{
    const RefusalCase& c = GetParam();
    const auto parsed = Parse(c.options);
    ASSERT_TRUE(std::holds_alternative<WindowsExit>(parsed));
    const WindowsExit& exit = std::get<WindowsExit>(parsed);
    EXPECT_EQ(exit.status, 2);
    EXPECT_TRUE(exit.out.empty());
    // Searching backwards from position 0 can match only there, so this asks whether the message
    // begins with the program's name.
    EXPECT_EQ(exit.err.rfind("verdigris: ", 0), 0u) << exit.err;
    EXPECT_NE(exit.err.find(c.named), std::string::npos) << exit.err;
    // The line feeds on both sides put the hint on a line of its own, after the reason.
    EXPECT_NE(exit.err.find("\nTry 'verdigris --help'.\n"), std::string::npos) << exit.err;
}

// Some values are refused for their form and not their size: 1e1 would be 10 and "1." would be 1,
// both within range. 0.09 and 10.5 lie just outside it. The escape character must come back as the
// four characters \x1B.
INSTANTIATE_TEST_SUITE_P(Options, Refusals,
                         testing::Values(RefusalCase{"UnknownMode", {"--modes", "start,warp"}, "'warp'"},
                                         RefusalCase{"ModeTwice", {"--modes", "line,line"}, "'line' given twice"},
                                         RefusalCase{"MissingValue", {"--modes"}, "Missing value after '--modes'"},
                                         RefusalCase{"WordLength", {"--length", "fifty"}, "'fifty'"},
                                         RefusalCase{"NegativeLength", {"--length=-1"}, "'-1'"},
                                         RefusalCase{"UnknownOption", {"--frobnicate"}, "Unknown option 'frobnicate'"},
                                         RefusalCase{"ValueOnAFlag", {"--fullscreen=yes"}, "'--fullscreen=yes'"},
                                         RefusalCase{"Argument", {"picture.png"}, "unexpected argument 'picture.png'"},
                                         RefusalCase{"LinuxSaver", {"--saver"}, "Unknown option 'saver'"},
                                         RefusalCase{"SlowSpeed", {"--speed", "0.09"}, "bad speed '0.09'"},
                                         RefusalCase{"FastSpeed", {"--speed", "10.5"}, "bad speed '10.5'"},
                                         RefusalCase{"Exponent", {"--speed", "1e1"}, "bad speed '1e1'"},
                                         RefusalCase{"NoDigitAfterPoint", {"--speed", "1."}, "bad speed '1.'"},
                                         RefusalCase{"ControlCharacter", {"--length", "1\x1b"}, "'1\\x1B'"}),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// What the user asked for goes to the output text with status 0, and the error text stays empty;
// the refusals above do the reverse with status 2.
TEST(WindowsCommandLine, HelpAndVersionPrintAndEndWithZero)
{
    for (const char* option : {"--help", "-h", "--version", "-version"}) {
        const auto parsed = Parse({option});
        ASSERT_TRUE(std::holds_alternative<WindowsExit>(parsed)) << option;
        const WindowsExit& exit = std::get<WindowsExit>(parsed);
        EXPECT_EQ(exit.status, 0) << option;
        EXPECT_TRUE(exit.err.empty()) << option;
        // Chooses the expected opening: -h and --help lack the word and must give the usage line.
        // For a version only "verdigris 0." is fixed, so later digits may change.
        const bool version = std::string(option).find("version") != std::string::npos;
        EXPECT_EQ(exit.out.rfind(version ? "verdigris 0." : "Usage: verdigris [OPTION]...\n", 0), 0u) << exit.out;
    }
    // The options of this program, and none of the X11 saver's.
    const std::string help = std::get<WindowsExit>(Parse({"--help"})).out;
    for (const char* option : {"--modes LIST", "--length N", "--fullscreen", "--speed X", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    // Here npos is the wanted result: the option must not occur anywhere in the help.
    for (const char* option : {"--saver", "--window-id", "--root", "--fps", "-platform"})
        EXPECT_EQ(help.find(option), std::string::npos) << option;
}

}  // namespace
