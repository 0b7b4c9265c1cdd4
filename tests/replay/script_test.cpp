// Reading replay scripts: each line gives one command, nothing, or a script
// error.
#include "tools/replay/Script.h"

#include <gtest/gtest.h>

#include "support/CaseName.h"

namespace {

using Kind = Command::Kind;

// One line of script and the command expected from it. The count matters only to tick and wait and
// the format only to shot, so rows for other commands carry 1 and kPng as fillers that are never
// compared.
struct Parsed {
    const char* line;
    Kind kind;
    std::string text;
    uint64_t count;
    ImageFormat format;
    // GoogleTest prints a parameter through this operator. The quotes make leading and trailing
    // spaces visible, which is all that tells "type" from "type ".
    friend std::ostream& operator<<(std::ostream& out, const Parsed& p) { return out << '"' << p.line << '"'; }
};

class ValidLine : public testing::TestWithParam<Parsed> {};

TEST_P(ValidLine, GivesItsCommand)
{
    const Parsed& p = GetParam();
    // A ScriptError thrown here is not caught by the test, so GoogleTest reports it as a failure
    // of this one row.
    std::optional<Command> command = ParseLine(p.line);
    // Must be ASSERT, not EXPECT: the lines below dereference the optional, which is undefined
    // when it is empty.
    ASSERT_TRUE(command);
    EXPECT_EQ(command->kind, p.kind);
    EXPECT_EQ(command->text, p.text);
    // A tick without a number must still give a count: "tick Timer1" expects 1, while "tick Timer3
    // 0" keeps its explicit 0.
    if (p.kind == Kind::Tick || p.kind == Kind::Wait) {
        EXPECT_EQ(command->count, p.count);
    }
    if (p.kind == Kind::Shot) {
        EXPECT_EQ(command->format, p.format);
    }
}

constexpr auto kPng = ImageFormat::Png;
constexpr auto kPpm = ImageFormat::Ppm;

// The bare word "off" after record gives RecordOff, while "./off" is an ordinary prefix.
// 18446744073709551615 is 2^64 - 1, the largest count that fits. GoogleTest needs a distinct name
// for each row, so CaseName has to keep apart even lines that differ only in spaces.
INSTANTIATE_TEST_SUITE_P(
    Commands, ValidLine,
    testing::Values(Parsed{"click Start", Kind::Click, "Start", 1, kPng},
                    Parsed{"   click   Flow toggle  ", Kind::Click, "Flow toggle", 1, kPng},  // inner space kept
                    Parsed{"click CBFlow", Kind::Click, "CBFlow", 1, kPng},
                    // The typed text is verbatim after the one space that ends the word.
                    Parsed{"type 50", Kind::Type, "50", 1, kPng}, Parsed{"type  12 ", Kind::Type, " 12 ", 1, kPng},
                    Parsed{"type a  b", Kind::Type, "a  b", 1, kPng},
                    Parsed{"type # not a comment", Kind::Type, "# not a comment", 1, kPng},
                    Parsed{"type", Kind::Type, "", 1, kPng}, Parsed{"type ", Kind::Type, "", 1, kPng},
                    Parsed{"  type x", Kind::Type, "x", 1, kPng}, Parsed{"tick Timer1", Kind::Tick, "Timer1", 1, kPng},
                    Parsed{"tick  Timer2   25 ", Kind::Tick, "Timer2", 25, kPng},
                    Parsed{"tick Timer3 0", Kind::Tick, "Timer3", 0, kPng},
                    Parsed{"tick Timer4 007", Kind::Tick, "Timer4", 7, kPng}, Parsed{"wait 0", Kind::Wait, "", 0, kPng},
                    Parsed{"wait 18446744073709551615", Kind::Wait, "", UINT64_MAX, kPng},
                    Parsed{"shot out/a.ppm", Kind::Shot, "out/a.ppm", 1, kPpm},
                    Parsed{"shot my picture.png", Kind::Shot, "my picture.png", 1, kPng},
                    Parsed{"dump grids.txt", Kind::Dump, "grids.txt", 1, kPng},
                    Parsed{"record frames/run", Kind::Record, "frames/run", 1, kPng},
                    Parsed{"record  off ", Kind::RecordOff, "", 1, kPng},
                    Parsed{"record ./off", Kind::Record, "./off", 1, kPng}),
    [](const auto& info) { return CaseName(info.param.line); });

TEST(SkippedLine, BlankOrComment)
{
    // Spaces before the # still leave a comment. After a command word it is plain text, as the
    // "type # not a comment" row above shows.
    for (const char* line : {"", "   ", "#", "# click Start", "    #tick Timer1"}) {
        // All lines share one test, so the trace tells which of them failed.
        SCOPED_TRACE(line);
        EXPECT_FALSE(ParseLine(line));
    }
}

// The unnamed namespace keeps this type apart from the Faulty in tool_test.cpp, which has other
// fields.
struct Faulty {
    const char* line;
    const char* says;  // part of the message
    friend std::ostream& operator<<(std::ostream& out, const Faulty& f) { return out << '"' << f.line << '"'; }
};

class FaultyLine : public testing::TestWithParam<Faulty> {};

TEST_P(FaultyLine, IsAScriptError)
{
    const Faulty& f = GetParam();
    try {
        ParseLine(f.line);
        // Reached only when ParseLine returns, so a line wrongly skipped fails here just like one
        // wrongly accepted.
        ADD_FAILURE() << "no script error";
    } catch (const ScriptError& error) {
        // A substring search lets a row give just the telling part, such as "neither"; on failure
        // the whole message is printed.
        EXPECT_NE(std::string(error.what()).find(f.says), std::string::npos) << error.what();
    }
}

// 18446744073709551616 is one more than the largest count accepted above. Command words and file
// endings are case-sensitive, hence "Click" and "a.PNG"; "apng" lacks the dot, and in "a.png.txt"
// only the last ending counts.
INSTANTIATE_TEST_SUITE_P(
    Errors, FaultyLine,
    testing::Values(Faulty{"clik Start", "unknown command 'clik'"}, Faulty{"Click Start", "unknown command 'Click'"},
                    Faulty{"record", "record: missing argument"}, Faulty{"x", "unknown command 'x'"},
                    Faulty{"click", "click: missing argument"}, Faulty{"click   ", "click: missing argument"},
                    Faulty{"tick", "tick: missing argument"}, Faulty{"tick Timer1 2 3", "unexpected argument '3'"},
                    Faulty{"wait", "wait: missing argument"}, Faulty{"wait 10 20", "unexpected argument '20'"},
                    Faulty{"shot", "shot: missing argument"}, Faulty{"dump", "dump: missing argument"},
                    // Counts are plain decimal digits that fit 64 bits.
                    Faulty{"tick Timer1 -1", "'-1' is not a count"}, Faulty{"tick Timer1 +1", "'+1' is not a count"},
                    Faulty{"tick Timer1 1x", "'1x' is not a count"}, Faulty{"wait 0x10", "'0x10' is not a count"},
                    Faulty{"wait 1.5", "'1.5' is not a count"}, Faulty{"wait 18446744073709551616", "too large"},
                    Faulty{"tick Timer1 99999999999999999999", "too large"},
                    // A picture is PPM or PNG, by the file's ending.
                    Faulty{"shot a.jpg", "ends neither in .ppm nor in .png"}, Faulty{"shot a.PNG", "neither"},
                    Faulty{"shot apng", "neither"}, Faulty{"shot a.png.txt", "neither"}),
    [](const auto& info) { return CaseName(info.param.line); });

}  // namespace
