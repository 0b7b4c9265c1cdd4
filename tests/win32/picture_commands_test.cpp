// The picture's commands: the name a saved picture is offered under.
#include <gtest/gtest.h>

#include "host/win32/PictureCommands.h"

namespace {

TEST(SavedPicture, IsOfferedUnderTheMomentsName)
{
    std::tm moment{};
    moment.tm_year = 2026 - 1900;
    moment.tm_mon = 11;
    moment.tm_mday = 22;
    moment.tm_hour = 7;
    moment.tm_min = 15;
    moment.tm_sec = 30;
    const std::wstring path = DefaultPicturePath(moment);
    const std::wstring name = L"verdigris-2026-12-22-071530.png";
    ASSERT_GE(path.size(), name.size());
    EXPECT_EQ(path.substr(path.size() - name.size()), name);
    // In a folder that exists.
    const size_t slash = path.find_last_of(L'\\');
    ASSERT_NE(slash, std::wstring::npos);
    const DWORD folder = ::GetFileAttributesW(path.substr(0, slash).c_str());
    ASSERT_NE(folder, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(folder & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
