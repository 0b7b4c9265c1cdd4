// verdigris's command line: what each option asks for, and the exit status
// and message of what it refuses, read before any display is opened.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/qt/DisplayCheck.h"
#include "window/CommandLine.h"

namespace {

// The second argument is the window id that would come from XSCREENSAVER_WINDOW. Passing it in
// keeps the results independent of the environment the tests run in; left out, it is a null
// string, as if nothing had been handed over.
std::variant<LaunchOptions, LaunchExit> Parse(const QStringList& options, const QString& handed = {})
{
    return ParseCommandLine(QStringList{"verdigris"} + options, handed);
}

// The baseline for the tests below: the length and the saver are optional values, and absent here,
// so a caller can tell "not given" from any value that was typed.
TEST(CommandLine, NoOptionsIsThePlainWindow)
{
    const auto parsed = Parse({});
    ASSERT_TRUE(std::holds_alternative<LaunchOptions>(parsed));
    const auto& options = std::get<LaunchOptions>(parsed);
    EXPECT_FALSE(options.actions.length);
    EXPECT_TRUE(options.actions.clicks.empty());
    EXPECT_FALSE(options.fullScreen);
    EXPECT_FALSE(options.saver);
}

TEST(CommandLine, HelpAndVersionPrintAndEndWithZero)
{
    for (const char* option : {"--help", "-h", "--version", "-version"}) {
        const auto parsed = Parse({option});
        ASSERT_TRUE(std::holds_alternative<LaunchExit>(parsed)) << option;
        const auto& exit = std::get<LaunchExit>(parsed);
        EXPECT_EQ(exit.status, 0) << option;
        EXPECT_TRUE(exit.err.empty()) << option;
        // The option's own text decides which opening to expect; the prefix test leaves the digits
        // after "verdigris 0." free.
        const bool version = std::string(option).find("version") != std::string::npos;
        EXPECT_EQ(exit.out.rfind(version ? "verdigris 0." : "Usage: verdigris", 0), 0u) << exit.out;
    }
    // The help names the saver's default modes.
    EXPECT_NE(std::get<LaunchExit>(Parse({"--help"})).out.find(kSaverModes), std::string::npos);
}

// A refusal of any kind has the same shape: status 2, nothing on the output, and an error that
// starts with the program's name, quotes the culprit and ends in a pointer to the help.
TEST(CommandLine, BadValuesNameThemselvesAndEndWithTwo)
{
    struct Case {
        QStringList options;
        // What XSCREENSAVER_WINDOW would hold. When the bad id comes from there, the message must
        // name the variable, since the user typed no such value.
        QString handed;
        const char* named;
    };
    for (const Case& c : {
             // Several of these would pass a lenient number parser: 052 could be read as octal 42,
             // "+42" and " 42" as 42. 4294967296 is 2 to the 32nd, one past the largest id. In the
             // length 4, bell, 2, the bell becomes \x07 with exactly two digits, so the plain 2
             // after it gives \x072.
             Case{{"--modes", "start,warp"}, {}, "'warp'"},
             Case{{"--modes"}, {}, "modes"},
             Case{{"--length", "fifty"}, {}, "'fifty'"},
             Case{{"--length", "-1"}, {}, "'-1'"},
             Case{{"--frobnicate"}, {}, "frobnicate"},
             Case{{"picture.png"}, {}, "'picture.png'"},
             Case{{"--window-id", "0xZZ"}, {}, "'0xZZ'"},
             Case{{"--window-id", "0"}, {}, "'0'"},
             Case{{"--saver"}, "garbage", "'garbage' in XSCREENSAVER_WINDOW"},
             Case{{"--saver", "--modes", "line,line"}, {}, "'line' given twice"},
             Case{{"--speed", "0"}, {}, "bad speed '0'"},
             Case{{"--speed", "0.09"}, {}, "bad speed '0.09'"},
             Case{{"--speed", "10.5"}, {}, "bad speed '10.5'"},
             Case{{"--speed", "fast"}, {}, "bad speed 'fast'"},
             Case{{"--speed", "1e1"}, {}, "bad speed '1e1'"},
             Case{{"--speed", "-2"}, {}, "bad speed '-2'"},
             // Window ids as strictly as --length: no spaces, signs, octal
             // or other drawables' ids past 32 bits.
             Case{{"--window-id", " 42"}, {}, "' 42'"},
             Case{{"--window-id", "42 "}, {}, "'42 '"},
             Case{{"--window-id", "+42"}, {}, "'+42'"},
             Case{{"--window-id", "052"}, {}, "'052'"},
             Case{{"--window-id", "0x"}, {}, "'0x'"},
             Case{{"--window-id", "0x-2a"}, {}, "'0x-2a'"},
             Case{{"--window-id", "4294967296"}, {}, "'4294967296'"},
             Case{{"--saver"}, " 0x2a", "' 0x2a' in XSCREENSAVER_WINDOW"},
             // Control characters are quoted as \xHH, never echoed raw.
             Case{{"--modes", "start,\x1b[2J"}, {}, "'\\x1B[2J'"},
             Case{{"--length", "4\a2"}, {}, "'4\\x072'"},
             Case{{"--window-id", "\x1b]0;x\a"}, {}, "'\\x1B]0;x\\x07'"},
             Case{{"a\nb"}, {}, "'a\\x0Ab'"},
             Case{{"--\x1b"}, {}, "\\x1B"},
         }) {
        // All cases share one test, so the joined options tell in a failure which one it was.
        const std::string label = c.options.join(' ').toStdString();
        const auto parsed = Parse(c.options, c.handed);
        // Stops the whole test at the first case that is wrongly accepted, since there would be no
        // exit to read.
        ASSERT_TRUE(std::holds_alternative<LaunchExit>(parsed)) << label;
        const auto& exit = std::get<LaunchExit>(parsed);
        EXPECT_EQ(exit.status, 2) << label;
        EXPECT_TRUE(exit.out.empty()) << label;
        EXPECT_EQ(exit.err.rfind("verdigris: ", 0), 0u) << exit.err;
        EXPECT_NE(exit.err.find(c.named), std::string::npos) << exit.err;
        EXPECT_NE(exit.err.find("Try 'verdigris --help'."), std::string::npos) << exit.err;
        // Counts raw control characters other than line feeds. The parameter is unsigned char
        // because a plain char may be signed: byte 0xC3 of a UTF-8 text would then be -61, below
        // 0x20, and be counted by mistake.
        EXPECT_EQ(
            std::count_if(exit.err.begin(), exit.err.end(), [](unsigned char c) { return c < 0x20 && c != '\n'; }), 0)
            << exit.err;
    }
}

// The length stays text, and the clicks follow the list as typed: line comes before flow although
// flow is the earlier button in the window.
TEST(CommandLine, StartupActionsAndFullScreen)
{
    const auto parsed = Parse({"--length", "400", "--modes", "line,flow", "--fullscreen"});
    ASSERT_TRUE(std::holds_alternative<LaunchOptions>(parsed));
    const auto& options = std::get<LaunchOptions>(parsed);
    EXPECT_EQ(options.actions.length, "400");
    EXPECT_EQ(options.actions.clicks, (std::vector<StartupClick>{StartupClick::Line, StartupClick::Flow}));
    EXPECT_TRUE(options.fullScreen);
    EXPECT_FALSE(options.saver);
}

// XScreenSaver's conventions: -fps draws the frame rate, and a speed (its
// settings' slider) sets the timers' pace.
TEST(CommandLine, FrameRateAndSpeed)
{
    // The speed is compared exactly, so "0.1" must be read as the same double as the literal 0.1.
    struct Case {
        QStringList options;
        bool fps;
        double speed;
    };
    // Both ends of the speed range, 0.1 and 10, are accepted here; 0.09 and 10.5 are refused in
    // the test above. Asking for the frame rate works with the saver and without it, with one dash
    // or two.
    for (const Case& c : {Case{{}, false, 1}, Case{{"--saver", "-fps"}, true, 1}, Case{{"--fps"}, true, 1},
                          Case{{"--speed", "2"}, false, 2}, Case{{"-speed", "0.25", "-fps"}, true, 0.25},
                          Case{{"--speed", "10"}, false, 10}, Case{{"--speed", "0.1"}, false, 0.1}}) {
        const std::string label = c.options.join(' ').toStdString();
        const auto parsed = Parse(c.options);
        ASSERT_TRUE(std::holds_alternative<LaunchOptions>(parsed)) << label;
        EXPECT_EQ(std::get<LaunchOptions>(parsed).showFrameRate, c.fps) << label;
        EXPECT_EQ(std::get<LaunchOptions>(parsed).speed, c.speed) << label;
    }
}

// Which window the saver draws in: --window-id, then the environment, then
// the root window for -root, else a full-screen window of its own.
TEST(CommandLine, TheSaversWindow)
{
    using Kind = SaverWindow::Kind;
    struct Case {
        QStringList options;
        QString handed;
        Kind kind;
        // Zero for the kinds that carry no id. It cannot be mistaken for a handed window, as an id
        // of 0 is refused.
        unsigned long id;
    };
    // The order of precedence by example: 4242 on the command line wins over the handed 0x2a00007,
    // and that wins over -root, which gives the root window only when nothing was handed. Leading
    // zeros are fine after 0x, unlike in a decimal id, and 4294967295 is the largest id taken.
    for (const Case& c : {
             Case{{"--saver"}, {}, Kind::Own, 0},
             Case{{"--saver"}, "0x2a00007", Kind::Handed, 0x2a00007},
             Case{{"-root"}, "0x2a00007", Kind::Handed, 0x2a00007},
             Case{{"--root"}, {}, Kind::Root, 0},
             Case{{"--window-id", "4242"}, "0x2a00007", Kind::Handed, 4242},
             Case{{"-window-id", "0x1c"}, {}, Kind::Handed, 0x1c},
             Case{{"--window-id", "0X1C"}, {}, Kind::Handed, 0x1c},
             Case{{"--window-id", "0x0000001c"}, {}, Kind::Handed, 0x1c},
             Case{{"--window-id", "4294967295"}, {}, Kind::Handed, 0xFFFFFFFF},
         }) {
        const std::string label = c.options.join(' ').toStdString();
        const auto parsed = Parse(c.options, c.handed);
        ASSERT_TRUE(std::holds_alternative<LaunchOptions>(parsed)) << label;
        const auto& options = std::get<LaunchOptions>(parsed);
        // Each of --saver, --root and --window-id makes a saver by itself. The assertion also
        // guards the two reads through the optional below.
        ASSERT_TRUE(options.saver) << label;
        EXPECT_EQ(options.saver->kind, c.kind) << label;
        EXPECT_EQ(options.saver->id, c.id) << label;
        // No case names any modes, so the default list applies. Parsing kSaverModes here, instead
        // of spelling the clicks out, keeps the check right when that list changes.
        EXPECT_EQ(options.actions.clicks, ParseModes(kSaverModes)) << label;
    }
    // The environment alone makes no saver: the plain window ignores it.
    EXPECT_FALSE(std::get<LaunchOptions>(Parse({}, "0x2a00007")).saver);
    // Modes given by the user replace the default list; they are not added to it.
    const auto chosen = std::get<LaunchOptions>(Parse({"--saver", "--modes", "frac"}));
    EXPECT_EQ(chosen.actions.clicks, std::vector<StartupClick>{StartupClick::Frac});
}

TEST(CommandLine, QtsOwnOptionsPassThrough)
{
    // An option with a separate value must take that value along: left alone, "offscreen" or ":3"
    // would be a stray argument, refused like picture.png. The modes come last to show that
    // parsing goes on after Qt's options.
    const auto parsed =
        Parse({"-platform", "offscreen", "-display", ":3", "-style=fusion", "-reverse", "--modes", "start"});
    ASSERT_TRUE(std::holds_alternative<LaunchOptions>(parsed));
    const auto& options = std::get<LaunchOptions>(parsed);
    // Platform and display are kept as well as let through; they are the two things a DisplayCheck
    // is made from.
    EXPECT_EQ(options.platform, "offscreen");
    EXPECT_EQ(options.display, ":3");
    EXPECT_EQ(options.actions.clicks, std::vector<StartupClick>{StartupClick::Start});
}

TEST(CommandLine, TheDisplayIsCheckedOnlyForX)
{
    // Offscreen needs no X server, so even an empty display name is no problem.
    EXPECT_FALSE(DisplayCheck("offscreen", "").Problem());

    const DisplayCheck check("xcb", ":65000");  // no server listens there
    // Problem() holds a message only when the display cannot be opened, so it must be tested
    // before it is read.
    ASSERT_TRUE(check.Problem());
    EXPECT_EQ(*check.Problem(), "verdigris: cannot open the display ':65000'; set DISPLAY or use verdigris-replay");
}

}  // namespace
