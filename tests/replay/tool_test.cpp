// verdigris-replay itself, run as a user runs it: the scripts in this folder
// with their expected output, the pictures and dumps they write checked
// against known facts of the program, and the script errors.
#include <gtest/gtest.h>
#include <spng.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "support/CaseName.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A run of the tool in a fresh folder of its own.
struct ToolRun {
    int status = -1;
    std::string out, err;
    fs::path dir;  // the working folder: the script's files land here

    std::set<std::string> Files() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
        return names;
    }
};

// Every run's folder lies in one folder per test process, removed at its end.
fs::path ProcessFolder() { return fs::temp_directory_path() / ("verdigris-replay-test-" + std::to_string(::getpid())); }

class RemoveRunFolders : public testing::Environment {
    void TearDown() override { fs::remove_all(ProcessFolder()); }
};
const testing::Environment* const removeRunFolders = testing::AddGlobalTestEnvironment(new RemoveRunFolders);

fs::path FreshFolder()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    fs::path dir = ProcessFolder() / name;
    fs::remove_all(dir);
    fs::create_directories(dir / "work");
    return dir;
}

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

constexpr const char* kCapture = "<../input >../out 2>../err";

// Runs `shellPrefix TOOL arguments redirections` in the folder's work/, by
// default with `input` on standard input and its output captured.
ToolRun RunTool(const std::string& arguments, const std::string& input = "", const std::string& shellPrefix = "",
                const std::string& redirections = kCapture)
{
    const fs::path dir = FreshFolder();
    std::ofstream(dir / "input", std::ios::binary) << input;
    const std::string command = "cd " + Quoted((dir / "work").string()) + " && " + shellPrefix + REPLAY_EMULATOR " " +
                                Quoted(REPLAY_TOOL) + " " + arguments + " " + redirections;
    const int wait = std::system(("sh -c " + Quoted(command)).c_str());
    ToolRun run;
    run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    run.out = ReadFile(dir / "out");
    run.err = ReadFile(dir / "err");
    run.dir = dir / "work";
    return run;
}

ToolRun RunScriptFile(const std::string& name)
{
    return RunTool(Quoted(std::string(REPLAY_SCRIPTS) + "/" + name + ".replay"));
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool operator==(const Picture&) const = default;
};

Picture ReadPpm(const fs::path& path)
{
    const std::string bytes = ReadFile(path);
    const std::string header = "P6\n601 457\n255\n";
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    EXPECT_EQ(bytes.size(), header.size() + 601u * 457 * 3);
    Picture picture{601, 457, {}};
    for (size_t i = header.size(); i + 2 < bytes.size(); i += 3)
        picture.pixels.push_back({static_cast<unsigned char>(bytes[i]), static_cast<unsigned char>(bytes[i + 1]),
                                  static_cast<unsigned char>(bytes[i + 2])});
    return picture;
}

// Decoded to 8-bit RGB whatever the file's own colour type.
Picture ReadPng(const fs::path& path)
{
    const std::string bytes = ReadFile(path);
    const std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> context(spng_ctx_new(0), spng_ctx_free);
    spng_set_png_buffer(context.get(), bytes.data(), bytes.size());
    spng_ihdr header{};
    size_t size = 0;
    if (spng_get_ihdr(context.get(), &header) || spng_decoded_image_size(context.get(), SPNG_FMT_RGB8, &size)) {
        ADD_FAILURE() << path << " is not a PNG";
        return {};
    }
    std::vector<unsigned char> rgb(size);
    EXPECT_EQ(spng_decode_image(context.get(), rgb.data(), rgb.size(), SPNG_FMT_RGB8, 0), 0) << path;
    Picture picture{static_cast<int>(header.width), static_cast<int>(header.height), {}};
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) picture.pixels.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
    return picture;
}

struct Cell {
    int c, r;
    double a, b, velocity;
};

// A dump, checked for its shape: 100 x 76 lines, columns outer, rows inner.
std::vector<Cell> ReadDump(const fs::path& path)
{
    std::vector<Cell> cells;
    for (const std::string& line : Lines(ReadFile(path))) {
        Cell cell{};
        std::istringstream in(line);
        std::string a, b, v;
        in >> cell.c >> cell.r >> a >> b >> v;
        cell.a = std::strtod(a.c_str(), nullptr);
        cell.b = std::strtod(b.c_str(), nullptr);
        cell.velocity = std::strtod(v.c_str(), nullptr);
        const size_t i = cells.size();
        EXPECT_EQ(cell.c, static_cast<int>(i / 76)) << line;
        EXPECT_EQ(cell.r, static_cast<int>(i % 76)) << line;
        cells.push_back(cell);
    }
    EXPECT_EQ(cells.size(), 7600u);
    return cells;
}

class ScriptInFolder : public testing::TestWithParam<const char*> {};

TEST_P(ScriptInFolder, PrintsItsExpectedOutput)
{
    const ToolRun run = RunScriptFile(GetParam());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, ReadFile(std::string(REPLAY_SCRIPTS) + "/" + GetParam() + ".out"));
}

INSTANTIATE_TEST_SUITE_P(Replay, ScriptInFolder,
                         testing::Values("start_first_cells", "frac_first_cells", "unpainted", "shades", "overflow",
                                         "conversion", "record", "record_failures", "record_blank", "ctrl_z"),
                         [](const auto& info) { return CaseName(info.param); });

TEST(ReplayScript, StartSeedsHundredths)
{
    const ToolRun run = RunScriptFile("start_first_cells");
    const std::vector<std::string> lines = Lines(ReadFile(run.dir / "start.txt"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "0 0 0.29999999999999999 0 1");
    EXPECT_EQ(lines[1], "0 1 0.81999999999999995 0 1");
    EXPECT_EQ(lines[2], "0 2 0.90000000000000002 0 1");
    for (const Cell& cell : ReadDump(run.dir / "start.txt")) {
        const double k = std::round(cell.a * 100);
        ASSERT_TRUE(k >= 0 && k <= 99 && cell.a == k / 100) << cell.c << " " << cell.r << " " << cell.a;
        ASSERT_EQ(cell.b, 0);
        ASSERT_EQ(cell.velocity, 1);
    }
}

TEST(ReplayScript, FracSeedsTenthsWithTheCentreAtZero)
{
    const ToolRun run = RunScriptFile("frac_first_cells");
    const std::vector<std::string> lines = Lines(ReadFile(run.dir / "frac.txt"));
    ASSERT_EQ(lines.size(), 7600u);
    EXPECT_EQ(lines[0], "0 0 0 0.20000000000000001 1");
    EXPECT_EQ(lines[1], "0 1 0 0.59999999999999998 1");
    EXPECT_EQ(lines[50 * 76 + 38], "50 38 0 0 1");
    for (const Cell& cell : ReadDump(run.dir / "frac.txt"))
        for (double v : {cell.a, cell.b}) ASSERT_EQ(v, std::round(v * 10) / 10) << cell.c << " " << cell.r;
}

TEST(ReplayScript, TheFaceShowsUntilTheFirstPaint)
{
    const ToolRun run = RunScriptFile("unpainted");
    const Picture face = ReadPpm(run.dir / "face.ppm");
    EXPECT_EQ(face.pixels, std::vector<Rgb>(601 * 457, Rgb{240, 240, 240}));
    EXPECT_EQ(ReadPng(run.dir / "face.png"), face);
    EXPECT_EQ(ReadPpm(run.dir / "still-face.ppm"), face);
    for (const Cell& cell : ReadDump(run.dir / "zeros.txt"))
        ASSERT_TRUE(cell.a == 0 && cell.b == 0 && cell.velocity == 0);
    const std::vector<std::string> zeros = Lines(ReadFile(run.dir / "zeros.txt"));
    ASSERT_GT(zeros.size(), 77u) << run.err;
    EXPECT_EQ(zeros[77], "1 1 0 0 0");
}

// Tenths with a largest value of 0.9, stretched from 0 to 0.9: 0 is black,
// 0.1 has intensity 28 and 0.9 full green; outside the painted block the
// picture stays white.
TEST(ReplayScript, ShadesOfTenthsInAWhiteRing)
{
    const ToolRun run = RunScriptFile("shades");
    const std::vector<Cell> cells = ReadDump(run.dir / "shades.txt");
    const Picture picture = ReadPpm(run.dir / "shades.ppm");
    EXPECT_EQ(ReadPng(run.dir / "shades.png"), picture);

    double largest = 0;
    for (const Cell& cell : cells) largest = std::max(largest, cell.a);
    ASSERT_EQ(largest, 0.9);

    std::map<double, int> greenOf;  // by value
    for (const Cell& cell : cells) {
        if (cell.c < 1 || cell.c > 98 || cell.r < 1 || cell.r > 74) continue;
        const Rgb colour = picture.At(cell.c * 6, cell.r * 6);
        for (int y = cell.r * 6; y < cell.r * 6 + 6; ++y)
            for (int x = cell.c * 6; x < cell.c * 6 + 6; ++x) ASSERT_EQ(picture.At(x, y), colour) << x << "," << y;
        ASSERT_EQ(colour.r, 0);
        ASSERT_EQ(colour.b, 0);
        auto [known, fresh] = greenOf.emplace(cell.a, colour.g);
        ASSERT_EQ(known->second, colour.g) << "value " << cell.a;  // one shade per value
    }
    EXPECT_EQ(greenOf.at(0.0), 0);
    EXPECT_EQ(greenOf.at(0.1), 28);
    EXPECT_EQ(greenOf.at(0.9), 255);
    for (auto next = std::next(greenOf.begin()); next != greenOf.end(); ++next)
        EXPECT_GT(next->second, std::prev(next)->second);  // brighter for larger values

    for (int y = 0; y < 457; ++y)
        for (int x = 0; x < 601; ++x)
            if (x < 6 || x > 593 || y < 6 || y > 449) {
                ASSERT_EQ(picture.At(x, y), (Rgb{255, 255, 255})) << x << "," << y;
            }
}

TEST(ReplayScript, TheOverflowingTickRepaintsNothing)
{
    const ToolRun run = RunScriptFile("overflow");
    const Picture before = ReadPpm(run.dir / "before.ppm");
    ASSERT_EQ(before.pixels.size(), 601u * 457) << run.err;
    EXPECT_NE(before.At(300, 200), (Rgb{240, 240, 240}));  // painted by the 845 good ticks
    EXPECT_EQ(ReadPpm(run.dir / "after.ppm"), before);
}

TEST(ReplayScript, FromStandardInput)
{
    const std::string script = ReadFile(std::string(REPLAY_SCRIPTS) + "/conversion.replay");
    const std::string expected = ReadFile(std::string(REPLAY_SCRIPTS) + "/conversion.out");
    for (const char* arguments : {"", "-"}) {
        const ToolRun run = RunTool(arguments, script);
        EXPECT_EQ(run.status, 0) << arguments;
        EXPECT_EQ(run.out, expected) << arguments;
    }
}

// Each frame is byte for byte what "shot" writes at that point.
TEST(ReplayRecord, OneFramePerPaintingTick)
{
    const ToolRun run = RunScriptFile("record");
    EXPECT_EQ(run.Files(), (std::set<std::string>{"run-000001.png", "run-000002.png", "again-000001.png", "one.png",
                                                  "two.png", "three.png"}));
    EXPECT_EQ(ReadFile(run.dir / "run-000001.png"), ReadFile(run.dir / "one.png"));
    EXPECT_EQ(ReadFile(run.dir / "run-000002.png"), ReadFile(run.dir / "two.png"));
    EXPECT_EQ(ReadFile(run.dir / "again-000001.png"), ReadFile(run.dir / "three.png"));
    EXPECT_NE(ReadPng(run.dir / "one.png"), ReadPng(run.dir / "two.png"));  // every tick made a new picture
}

TEST(ReplayRecord, NoFrameForATickThatFailsBeforePainting)
{
    const ToolRun run = RunScriptFile("record_failures");
    EXPECT_EQ(run.Files(), (std::set<std::string>{"frac-000001.png", "walked.png"}));
    EXPECT_EQ(ReadFile(run.dir / "frac-000001.png"), ReadFile(run.dir / "walked.png"));
}

TEST(ReplayRecord, ATickThatFailsWhilePaintingStillWritesItsFrame)
{
    const ToolRun run = RunScriptFile("record_blank");
    EXPECT_EQ(run.Files(), (std::set<std::string>{"blank-000001.png", "faded.png"}));
    EXPECT_EQ(ReadFile(run.dir / "blank-000001.png"), ReadFile(run.dir / "faded.png"));
}

struct Faulty {
    const char* name;
    std::string script;
    std::string says;             // on standard error
    std::set<std::string> files;  // what the work folder holds afterwards
    std::string out = "";         // on standard output, before the error
    std::string prefix = "";      // shell set-up before the tool
    friend std::ostream& operator<<(std::ostream& out, const Faulty& f) { return out << f.name; }
};

class ScriptErrors : public testing::TestWithParam<Faulty> {};

TEST_P(ScriptErrors, StopsWithStatusTwoNamingTheLine)
{
    const Faulty& f = GetParam();
    const ToolRun run = RunTool("script", f.script, f.prefix + "cp ../input script && ");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(f.says), std::string::npos) << run.err;
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.out, f.out);
    std::set<std::string> files = f.files;
    files.insert("script");
    EXPECT_EQ(run.Files(), files);
}

INSTANTIATE_TEST_SUITE_P(
    Replay, ScriptErrors,
    testing::Values(
        Faulty{"UnknownCommand",
               "shot ok.ppm\nfrobnicate\nshot after.ppm\n",
               "script, line 2: unknown command",
               {"ok.ppm"}},
        Faulty{"MissingArgument", "\n# nothing yet\nclick\n", "script, line 3: click: missing argument", {}},
        Faulty{"UnknownControl", "click Start\nclick Stop\n", "script, line 2: click: no button or check box", {}},
        Faulty{"TickOfADisabledTimer",
               "click Frac\ntype x\ntick Timer3\nclick Frac\ntick Timer3\n",
               "script, line 5: tick: Timer3 is disabled",
               {},
               "error: 'x' is not a valid integer value.\n"},
        Faulty{"BadCount", "wait 1e3\n", "script, line 1: wait: '1e3' is not a count", {}},
        Faulty{
            "ClockOverflow", "wait 18446744073709551615\nwait 1\n", "script, line 2: wait: the clock would pass", {}},
        Faulty{"BadExtension", "shot picture.gif\n", "script, line 1: shot: 'picture.gif' ends neither", {}},
        Faulty{"MissingFolder", "dump no/such/folder.txt\n", "script, line 1: cannot write 'no/such/folder.txt'", {}},
        Faulty{"TargetIsAFolder",
               "shot taken.png\n",
               "script, line 1: cannot write 'taken.png'",
               {"taken.png"},
               "",
               "mkdir taken.png && "},
        // Frames written before a script error stay.
        Faulty{"FramesBeforeAnError",
               "click Start\nrecord f\ntick Timer1 2\nfrobnicate\ntick Timer1\n",
               "script, line 4: unknown command",
               {"f-000001.png", "f-000002.png"}},
        Faulty{"FrameThatCannotBeWritten",
               "click Start\nrecord no/such/folder\nwait 20\n",
               "script, line 3: cannot write 'no/such/folder-000001.png'",
               {}},
        Faulty{"RecordWithoutPrefix", "record\n", "script, line 1: record: missing argument", {}},
        Faulty{"RecordOffWithMore",
               "click Start\nrecord off extra\ntick Timer1\n",
               "script, line 2: record: 'off' takes no argument; the prefix 'off extra' can be given as './off extra'",
               {}},
        // A NUL would end the name early: the PPM would be written as a.png.
        Faulty{"NulInAShotsName",
               "shot a.png\0.ppm\n"s,
               "script, line 1: shot: 'a.png\\x00.ppm' holds a NUL character",
               {}},
        Faulty{"NulInADumpsName",
               "shot ok.ppm\ndump a\0b.txt\n"s,
               "script, line 2: dump: 'a\\x00b.txt' holds a NUL character",
               {"ok.ppm"}},
        Faulty{"NulInAFramePrefix",
               "click Start\nrecord a\0b\ntick Timer1\n"s,
               "script, line 2: record: 'a\\x00b' holds a NUL character",
               {}},
        // Control characters are quoted as \xHH, so the message stays one
        // line that cannot drive the terminal.
        Faulty{"ControlCharactersInAName",
               "shot a\x1B[2J\tb.gif\n",
               "script, line 1: shot: 'a\\x1B[2J\\x09b.gif' ends neither",
               {}}),
    [](const auto& info) { return CaseName(info.param.name); });

// A write that fails part-way (here: past the file size limit) leaves neither
// a part of the picture nor a temporary file, and the old file stays as it was.
TEST(ReplayTool, AFailedWriteKeepsTheOldFile)
{
    const ToolRun run = RunTool(
        "script", "", "echo old >big.ppm && printf 'shot big.ppm\\n' >script && trap '' XFSZ && ulimit -f 100 && ");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("script, line 1: cannot write 'big.ppm'"), std::string::npos) << run.err;
    EXPECT_EQ(run.Files(), (std::set<std::string>{"big.ppm", "script"}));
    EXPECT_EQ(ReadFile(run.dir / "big.ppm"), "old\n");
}

// The same on a full disk: a tmpfs of 64 KB, mounted in a mount namespace of
// the test's own (the shell script below gets the tool as its arguments,
// after the emulator's words in a cross build).
TEST(ReplayTool, AFullDiskKeepsTheOldFile)
{
    const std::string script =
        "mkdir small && mount -t tmpfs -o size=64k tmpfs small 2>/dev/null || exit 0\n"
        "echo mounted && cd small && echo old >big.ppm\n"
        "printf 'shot big.ppm\\n' | \"$@\"; echo \"status $?\"; ls -A; cat big.ppm\n";
    const ToolRun run =
        RunTool("", script, "cp ../input run.sh && unshare -rm sh run.sh ", "<../input >../out 2>../err");
    if (run.out.empty()) GTEST_SKIP() << "cannot mount a tmpfs in a namespace of our own here";
    EXPECT_EQ(run.out, "mounted\nstatus 2\nbig.ppm\nold\n");
    EXPECT_EQ(run.err, "standard input, line 1: cannot write 'big.ppm': write failed: No space left on device\n");
}

TEST(ReplayTool, HelpAndVersion)
{
    const ToolRun help = RunTool("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: verdigris-replay [SCRIPT]\n", 0), 0u) << help.out;
    for (const char* command : {"click NAME", "type TEXT", "tick TIMER [N]", "wait MS", "shot FILE", "dump FILE",
                                "record PREFIX", "record off", "ffmpeg"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;

    const ToolRun version = RunTool("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "verdigris-replay " VERDIGRIS_VERSION "\n");
}

struct BadStart {
    const char* name;
    std::string arguments;
    std::string says;  // the whole of standard error's first line
    std::string redirections = kCapture;
    friend std::ostream& operator<<(std::ostream& out, const BadStart& b) { return out << b.name; }
};

class BadCommandLines : public testing::TestWithParam<BadStart> {};

TEST_P(BadCommandLines, ExitTwoSayingWhy)
{
    const BadStart& b = GetParam();
    const ToolRun run = RunTool(b.arguments, "", "mkdir folder && ", b.redirections);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(Lines(run.err).at(0), b.says) << run.err;
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Replay, BadCommandLines,
    testing::Values(BadStart{"NoSuchScript", "no-such-script",
                             "verdigris-replay: cannot read 'no-such-script': No such file or directory"},
                    BadStart{"TwoScripts", "a b", "verdigris-replay: too many arguments"},
                    BadStart{"UnknownOption", "--frobnicate", "verdigris-replay: unknown option '--frobnicate'"},
                    BadStart{"AFolder", "folder", "verdigris-replay: cannot read 'folder': Is a directory"},
                    BadStart{"AFolderOnStandardInput", "",
                             "verdigris-replay: cannot read standard input: Is a directory",
                             "<folder >../out 2>../err"},
                    // Open for writing only: every read fails.
                    BadStart{"StandardInputNotReadable", "", "standard input: reading the script failed",
                             "0>../unreadable >../out 2>../err"},
                    // Control characters in names are quoted, never echoed raw.
                    BadStart{"ControlCharactersInTheScriptsName", "\"$(printf 'a\\033[2Jb\\ac')\"",
                             "verdigris-replay: cannot read 'a\\x1B[2Jb\\x07c': No such file or directory"},
                    BadStart{"ControlCharactersInAnOption", "\"$(printf -- '--\\033]0;title\\007')\"",
                             "verdigris-replay: unknown option '--\\x1B]0;title\\x07'"}),
    [](const auto& info) { return CaseName(info.param.name); });

// Output that cannot be written is an error, said on standard error, as GNU
// tools do; a script error keeps its own status.
struct LostOutput {
    const char* name;
    std::string arguments, input;
    int status;
    std::string redirections = "<../input >/dev/full 2>../err";
    // The reason, when the write that failed left one to tell.
    std::string says = "verdigris-replay: cannot write standard output";
    friend std::ostream& operator<<(std::ostream& out, const LostOutput& l) { return out << l.name; }
};

class OutputThatCannotBeWritten : public testing::TestWithParam<LostOutput> {};

TEST_P(OutputThatCannotBeWritten, IsReported)
{
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const LostOutput& l = GetParam();
    const ToolRun run = RunTool(l.arguments, l.input, "", l.redirections);
    EXPECT_EQ(run.status, l.status);
    const std::vector<std::string> lines = Lines(run.err);
    if (l.says.empty()) {
        EXPECT_EQ(run.err, "");
    } else {
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines.back() == l.says || lines.back() == l.says + ": No space left on device") << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replay, OutputThatCannotBeWritten,
    testing::Values(LostOutput{"Help", "--help", "", 1}, LostOutput{"Version", "--version", "", 1},
                    LostOutput{"ErrorLines", "", "click Frac\ntype x\ntick Timer3\n", 1},
                    LostOutput{"AfterAScriptError", "", "click Frac\ntype x\ntick Timer3\nfrobnicate\n", 2},
                    // With standard error lost too, the status alone tells.
                    LostOutput{"AndStandardError", "", "click Frac\ntype x\ntick Timer3\n", 1,
                               "<../input >/dev/full 2>/dev/full", ""},
                    // Nothing written, nothing lost, even to a closed standard output.
                    LostOutput{"NothingToWrite", "", "click Frac\n", 0, "<../input >/dev/full 2>../err", ""},
                    LostOutput{"NothingToAClosedOutput", "", "click Frac\n", 0, "<../input >&- 2>../err", ""},
                    LostOutput{"ToAClosedOutput", "--version", "", 1, "<../input >&- 2>../err",
                               "verdigris-replay: cannot write standard output: Bad file descriptor"}),
    [](const auto& info) { return CaseName(info.param.name); });

// The longest names the file system takes work: the temporary file beside
// the target has a short name of its own.
TEST(ReplayTool, NamesAsLongAsTheFileSystemAllows)
{
    const std::string shot = std::string(251, 's') + ".ppm", dump = std::string(255, 'd'),
                      prefix = std::string(244, 'f');  // and -000001.png
    const ToolRun run =
        RunTool("", "click Start\nshot " + shot + "\ndump " + dump + "\nrecord " + prefix + "\ntick Timer1\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.Files(), (std::set<std::string>{shot, dump, prefix + "-000001.png"}));
}

// A write that a kill interrupts leaves its temporary file, hidden by its
// leading dot; the next run that writes into that folder removes it, unless
// a live write holds it (here flock(1) does, as a writer holds its own).
TEST(ReplayTool, TemporaryFilesOfKilledRunsAreRemoved)
{
    const ToolRun run =
        RunTool("script", "shot new.ppm\n",
                "cp ../input script && echo part >.verdigris-4242-1.tmp && echo mine >.verdigris-notes.tmp && "
                "flock .verdigris-4243-7.tmp ",
                kCapture);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.Files(),
              (std::set<std::string>{"script", "new.ppm", ".verdigris-notes.tmp", ".verdigris-4243-7.tmp"}));
}

// Synced before the rename, so that a power cut leaves the old file or the
// whole new one under the name, and the folder synced after it.
TEST(ReplayTool, AWriteIsOnTheDiskBeforeAndAfterItsRename)
{
    if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace cannot trace here";
    // LeakSanitizer, in a sanitized build, cannot run under ptrace.
    const ToolRun run = RunTool("script", "shot new.ppm\n",
                                "cp ../input script && ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                                "strace -o ../trace -e trace=openat,fsync,fdatasync,rename,renameat,renameat2 ");
    ASSERT_EQ(run.status, 0) << run.err;
    // From the temporary file's creation on: openat(FOLDER, ".verdigris-...", ...) = FILE.
    std::vector<std::string> calls;
    for (std::string line : Lines(ReadFile(run.dir / "../trace"))) {
        // strace pads the results into a column
        line.erase(std::unique(line.begin(), line.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
                   line.end());
        const bool created =
            line.find("O_CREAT") != std::string::npos && line.find("\".verdigris-") != std::string::npos;
        const bool synced =
            line.rfind("fsync", 0) == 0 || line.rfind("fdatasync", 0) == 0 || line.rfind("rename", 0) == 0;
        if (created || (synced && !calls.empty())) calls.push_back(line);
    }
    ASSERT_EQ(calls.size(), 4u) << ReadFile(run.dir / "../trace");
    const std::string folder = calls[0].substr(7, calls[0].find(',') - 7);
    const std::string file = calls[0].substr(calls[0].rfind("= ") + 2);
    EXPECT_EQ(calls[1], "fsync(" + file + ") = 0");
    EXPECT_EQ(calls[2].rfind("renameat", 0), 0u) << calls[2];
    EXPECT_NE(calls[2].find("(" + folder + ", \".verdigris-"), std::string::npos) << calls[2];
    EXPECT_NE(calls[2].find(", " + folder + ", \"new.ppm\""), std::string::npos) << calls[2];
    EXPECT_EQ(calls[3], "fsync(" + folder + ") = 0");
}

}  // namespace
