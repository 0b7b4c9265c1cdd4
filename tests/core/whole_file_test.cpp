// The file layer's writer, in-process, so that it runs wherever the suite
// does (natively and under Wine): bytes as they are, an old file replaced,
// names in UTF-8, failures that leave nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "support/CaseName.h"
#include "toolkit/WholeFile.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Our names are UTF-8 on every system; fs::path's narrow strings are not
// (on Windows they are the ANSI code page).
std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

fs::path FromUtf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(Utf8(entry.path().filename()));
    return names;
}

// A fresh folder for each test: the writer cleans a folder once per run.
class WholeFile : public testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("verdigris-whole-file-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string In(const std::string& name) const { return Utf8(folder) + "/" + name; }

    fs::path folder;
};

struct Bytes {
    const char* name;
    std::string bytes;
};

class WholeFileBytes : public WholeFile, public testing::WithParamInterface<Bytes> {};

// Line ends, Ctrl+Z and NULs are bytes like any other: Windows' text mode
// would add a carriage return before each line feed.
TEST_P(WholeFileBytes, AreWrittenAsTheyAre)
{
    WriteWholeFile(In("out.bin"), GetParam().bytes);
    EXPECT_EQ(ReadFile(folder / "out.bin"), GetParam().bytes);
    EXPECT_EQ(Names(folder), std::set<std::string>{"out.bin"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, WholeFileBytes,
                         testing::Values(Bytes{"Empty", ""}, Bytes{"LineFeeds", "P6\n601 457\n255\n\n"},
                                         Bytes{"CarriageReturns", "a\r\nb\r\r\n"},
                                         Bytes{"ControlZAndNul", "\x1a\0\x1a"s},
                                         Bytes{"AllBytes",
                                               [] {
                                                   std::string all;
                                                   for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
                                                   return all;
                                               }()}),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_F(WholeFile, ReplacesAnOldFile)
{
    WriteWholeFile(In("shot.ppm"), "old, and longer than the new one");
    WriteWholeFile(In("shot.ppm"), "new");
    EXPECT_EQ(ReadFile(folder / "shot.ppm"), "new");
    EXPECT_EQ(Names(folder), std::set<std::string>{"shot.ppm"});
}

TEST_F(WholeFile, TakesNamesInUtf8)
{
    const std::string name = "gr\xC3\xBCn \xE6\x97\xA5\xE6\x9C\xAC.ppm";  // "grün 日本.ppm"
    WriteWholeFile(In(name), "bytes");
    EXPECT_EQ(Names(folder), std::set<std::string>{name});
    EXPECT_EQ(ReadFile(folder / FromUtf8(name)), "bytes");
}

// A file of our naming pattern that nobody holds was left by a run killed
// while writing; anything else is not ours to remove.
TEST_F(WholeFile, RemovesTemporaryFilesOfKilledRuns)
{
    for (const char* name : {".verdigris-123-4.tmp", ".verdigris-x-4.tmp", "verdigris-123-4.tmp", ".verdigris-123.tmp"})
        std::ofstream(folder / name) << "left";
    WriteWholeFile(In("new.png"), "png");
    EXPECT_EQ(Names(folder),
              (std::set<std::string>{".verdigris-x-4.tmp", "verdigris-123-4.tmp", ".verdigris-123.tmp", "new.png"}));
}

TEST_F(WholeFile, FailuresSayWhyAndLeaveNothing)
{
    const std::string missing = In("no/such/folder/a.ppm");
    try {
        WriteWholeFile(missing, "bytes");
        ADD_FAILURE() << "wrote into a missing folder";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), "cannot write '" + missing + "': cannot open its folder: No such file or directory");
    }
    // A folder in the way stays a folder, and no temporary file is left.
    fs::create_directory(folder / "taken");
    EXPECT_THROW(WriteWholeFile(In("taken"), "bytes"), std::runtime_error);
    EXPECT_TRUE(fs::is_directory(folder / "taken"));
    EXPECT_EQ(Names(folder), std::set<std::string>{"taken"});
    EXPECT_THROW(WriteWholeFile(In("a\0b"s), "bytes"), std::runtime_error);
}

}  // namespace
