// Hostile scripts: garbage, binary bytes, very long lines and huge counts.
// The parser gives a command, nothing or a script error, never anything
// else; the tool exits 0 or 2 with one readable line naming the script's
// line, and leaves no part-written file behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "support/CaseName.h"
#include "tools/replay/Script.h"

namespace fs = std::filesystem;

namespace {

// A fixed-seed byte source, so every run sees the same garbage.
class Bytes {
public:
    explicit Bytes(uint64_t seed) : state(seed) {}
    uint64_t Next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 33;
    }
    size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }

    // A line of random bytes, often starting like a command, with digits
    // and spaces mixed in so that counts and arguments get parsed too. For
    // the tool, no line starts like a command that writes files: its random
    // name could be any path.
    std::string Line(bool writing = true)
    {
        static const char* const kStarts[] = {"",       "click ", "type ",      "tick ", "wait ", "tick Timer1 ",
                                              "wait 0", "  #",    "record off", "shot ", "dump ", "record "};
        std::string line = kStarts[Below(std::size(kStarts) - (writing ? 0 : 3))];
        const size_t length = Below(8) == 0 ? Below(5000) : Below(40);
        for (size_t i = 0; i < length; ++i) {
            switch (Below(4)) {
            case 0:
                line += static_cast<char>('0' + Below(10));
                break;
            case 1:
                line += ' ';
                break;
            default:
                line += static_cast<char>(Below(256));
                break;
            }
        }
        return line;
    }

private:
    uint64_t state;
};

// What a script error says must read as one line of text.
void ExpectReadable(const std::string& message)
{
    EXPECT_FALSE(message.empty());
    EXPECT_LE(message.size(), 400u);
    for (unsigned char ch : message) ASSERT_TRUE(ch >= 0x20 && ch != 0x7F) << "control character in: " << message;
}

// Parses one line; a script error is checked for readability and reported
// as its message.
std::optional<std::string> ErrorOf(std::string_view line)
{
    try {
        ParseLine(line);
        return std::nullopt;
    } catch (const ScriptError& error) {
        ExpectReadable(error.what());
        return std::string(error.what());
    }
}

TEST(HostileLine, EverySingleByte)
{
    for (int byte = 0; byte < 256; ++byte) {
        const std::string line(1, static_cast<char>(byte));
        SCOPED_TRACE(byte);
        if (byte == ' ' || byte == '#') {
            EXPECT_FALSE(ParseLine(line));
            continue;
        }
        std::optional<std::string> error = ErrorOf(line);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->rfind("unknown command '", 0), 0u) << *error;
    }
}

TEST(HostileLine, BinaryBytesAreQuotedAsEscapes)
{
    EXPECT_EQ(ErrorOf(std::string("\0click Start", 12)), "unknown command '\\x00click'");
    EXPECT_EQ(ErrorOf("\x1b[31mred"), "unknown command '\\x1B[31mred'");
    EXPECT_EQ(ErrorOf("wait 1\t"), "wait: '1\\x09' is not a count: digits only");
    // The typed text keeps its bytes as they are.
    const std::string typed("type a\0\x01\xff b", 11);
    std::optional<Command> command = ParseLine(typed);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->text, typed.substr(5));
}

TEST(HostileLine, VeryLongLines)
{
    const std::string name(10'000'000, 'x');
    std::optional<Command> click = ParseLine("click " + name);
    ASSERT_TRUE(click);
    EXPECT_EQ(click->text, name);

    // A long quoted text shows its start and its end.
    std::optional<std::string> error = ErrorOf(name + "!");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->rfind("unknown command 'xxx", 0), 0u);
    EXPECT_EQ(error->substr(error->size() - 3), "x!'");
    EXPECT_NE(error->find(" ... "), std::string::npos);
}

TEST(HostileLine, HugeCounts)
{
    // Leading zeros are free, however many.
    std::optional<Command> tick = ParseLine("tick Timer1 " + std::string(1'000'000, '0') + "7");
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick->count, 7u);
    for (const std::string& count : {std::string(30, '9'), std::string(100'000, '9'),
                                     std::string("18446744073709551616"), std::string("1") + std::string(400, '0')}) {
        for (const std::string& line : {"tick Timer1 " + count, "wait " + count}) {
            std::optional<std::string> error = ErrorOf(line);
            ASSERT_TRUE(error) << line.substr(0, 40);
            EXPECT_NE(error->find("is too large"), std::string::npos) << *error;
        }
    }
}

TEST(HostileLine, RandomBytesGiveACommandNothingOrAScriptError)
{
    Bytes bytes(7);
    size_t errors = 0, commands = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string line = bytes.Line();
        try {
            commands += ParseLine(line).has_value();
        } catch (const ScriptError& error) {
            ++errors;
            ExpectReadable(error.what());
        }
    }
    // Both outcomes were reached, so the lines got past the command word.
    EXPECT_GT(errors, 1000u);
    EXPECT_GT(commands, 1000u);
}

// ---- the tool itself --------------------------------------------------------

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ToolRun {
    int status = -1;
    std::string out, err;
    std::map<std::string, uintmax_t> sizes;  // of the files left in the working folder, the script included

    std::set<std::string> Files() const
    {
        std::set<std::string> names;
        for (const auto& [name, size] : sizes) names.insert(name);
        return names;
    }
};

// Runs the tool on `script` (written as the file "script") in a fresh folder.
ToolRun RunOn(const std::string& script)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    const fs::path dir = fs::temp_directory_path() / ("verdigris-hostile-" + std::to_string(::getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir / "work");
    std::ofstream(dir / "work" / "script", std::ios::binary) << script;

    const std::string command =
        "cd '" + (dir / "work").string() + "' && " REPLAY_EMULATOR " '" REPLAY_TOOL "' script >../out 2>../err";
    const int raw = std::system(command.c_str());
    ToolRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(dir / "out");
    run.err = ReadFile(dir / "err");
    for (const auto& entry : fs::directory_iterator(dir / "work"))
        run.sizes[entry.path().filename().string()] = entry.file_size();
    fs::remove_all(dir.parent_path());
    return run;
}

// Standard error after a script error: one readable line naming the line.
void ExpectScriptError(const ToolRun& run, size_t line, const std::string& says)
{
    EXPECT_EQ(run.status, 2);
    const std::string prefix = "script, line " + std::to_string(line) + ": ";
    EXPECT_EQ(run.err.rfind(prefix, 0), 0u) << run.err.substr(0, 200);
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.back(), '\n');
    ExpectReadable(run.err.substr(prefix.size(), run.err.size() - prefix.size() - 1));
    EXPECT_NE(run.err.find(says), std::string::npos) << run.err.substr(0, 200);
}

struct Hostile {
    const char* name;
    std::string script;
    size_t line;       // of the script error
    std::string says;  // part of its message
    friend std::ostream& operator<<(std::ostream& out, const Hostile& h) { return out << h.name; }
};

class HostileScript : public testing::TestWithParam<Hostile> {};

TEST_P(HostileScript, StopsWithStatusTwoAndOneReadableLine)
{
    const Hostile& h = GetParam();
    const ToolRun run = RunOn(h.script);
    ExpectScriptError(run, h.line, h.says);
    EXPECT_EQ(run.Files(), std::set<std::string>{"script"});
}

INSTANTIATE_TEST_SUITE_P(
    Replay, HostileScript,
    testing::Values(Hostile{"BinaryWithoutNewline",
                            std::string("\x7f"
                                        "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0",
                                        20),
                            1, "unknown command '\\x7FELF\\x02\\x01\\x01\\x00"},
                    Hostile{"EscapeSequence", "# ok\n\x1b]0;title\x07\n", 2, "unknown command '\\x1B]0;title\\x07'"},
                    Hostile{"NulInACount",
                            std::string("wait 1\0"
                                        "0\n",
                                        9),
                            1, "wait: '1\\x000' is not a count"},
                    Hostile{"LongGarbageLine", "\n\n" + std::string(16'000'000, '~') + "\n", 3, "unknown command '~~~"},
                    Hostile{"HugeTickCount", "click Start\ntick Timer1 " + std::string(50, '9') + "\n", 2,
                            "is too large"},
                    Hostile{"HugeWait", "wait " + std::string(1000, '9') + "\n", 1, "is too large"},
                    Hostile{"OnlyCarriageReturns", "click Start\rwait 10\r", 1, "no button or check box"}),
    [](const auto& info) { return CaseName(info.param.name); });

TEST(HostileScriptFiles, AShotBeforeGarbageIsWholeAndNothingElseIsLeft)
{
    const ToolRun run = RunOn("shot a.ppm\n" + std::string("\xff\xfe\0\x01garbage", 11) + "\nshot b.ppm\n");
    // Bytes past ASCII stay as they are (a name may be UTF-8); controls are escaped.
    ExpectScriptError(run, 2, "unknown command '\xff\xfe\\x00\\x01garbage'");
    EXPECT_EQ(run.Files(), (std::set<std::string>{"a.ppm", "script"}));
    EXPECT_EQ(run.sizes.at("a.ppm"), std::string("P6\n601 457\n255\n").size() + 601 * 457 * 3);
}

TEST(HostileScriptFiles, NoTemporaryFileWhenTheTargetCannotBeWritten)
{
    const ToolRun run = RunOn("shot " + std::string(300, 'd') + "/a.ppm\n");
    ExpectScriptError(run, 1, "cannot write");
    EXPECT_EQ(run.Files(), std::set<std::string>{"script"});
}

// A NUL typed into the edit box stays in the program's own report.
TEST(HostileScriptFiles, TheProgramsReportKeepsTheWholeText)
{
    const ToolRun run = RunOn(std::string("click Frac\ntype 1\0 2\nwait 10\n", 29));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string("error: '1\0 2' is not a valid integer value.\n", 44));
}

// Random garbage scripts end with status 0 or 2, never a crash, and a
// script error names a line that the script has.
TEST(HostileScriptFiles, RandomGarbageScripts)
{
    Bytes bytes(11);
    for (int script = 0; script < 12; ++script) {
        std::string text;
        size_t lines = 1 + bytes.Below(30);
        for (size_t i = 0; i < lines; ++i) text += bytes.Line(false) + (bytes.Below(10) ? "\n" : "\r\n");
        const ToolRun run = RunOn(text);
        SCOPED_TRACE(script);
        ASSERT_TRUE(run.status == 0 || run.status == 2) << run.status;
        if (run.status == 0) continue;
        const size_t comma = run.err.find(", line ");
        ASSERT_NE(comma, std::string::npos) << run.err.substr(0, 200);
        const size_t line = std::stoul(run.err.substr(comma + 7));
        EXPECT_GE(line, 1u);
        EXPECT_LE(line, lines);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err.substr(0, 200);
    }
}

}  // namespace
