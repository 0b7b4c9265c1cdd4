// The Windows saver starts the Linux saver's modes when nothing is set.
#include <gtest/gtest.h>

#include <string>

#include "window/CommandLine.h"
#include "windows/saver/SaverSettings.h"

TEST(SaverSettings, DefaultModesAreTheLinuxSavers)
{
    EXPECT_EQ(std::string(kDefaultSaverModes), std::string(kSaverModes));
}
