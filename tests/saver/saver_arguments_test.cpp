// The screen saver's arguments as Windows passes them, and its settings as
// read back from the registry.
#include <gtest/gtest.h>

#include <ostream>

#include "support/CaseName.h"
#include "windows/saver/SaverArguments.h"
#include "windows/saver/SaverSettings.h"

namespace {

using Action = SaverRequest::Action;

// One row of the tables below. Its printed form becomes the case name through PrintedCaseName, so
// rows of one suite must print differently: {"/p", "1", "2"} prints as "/p 1 2" and is named
// slash_p_1_2.
struct Arguments {
    std::vector<std::string> arguments;
    std::optional<SaverRequest> request;  // nothing: refused
    friend std::ostream& operator<<(std::ostream& out, const Arguments& p)
    {
        if (p.arguments.empty()) return out << "none";
        for (size_t i = 0; i < p.arguments.size(); ++i) out << (i ? " " : "") << p.arguments[i];
        return out;
    }
};

class SaverArguments : public testing::TestWithParam<Arguments> {};

TEST_P(SaverArguments, AreReadAsWindowsMeansThem)
{
    // Compares optionals, so a refusal matches only nullopt, and an accepted request must agree in
    // both action and number.
    EXPECT_EQ(ParseSaverArguments(GetParam().arguments), GetParam().request);
}

// The number is 0 when the arguments give none, as with a bare "/c".
const SaverRequest kSettings{Action::Settings, 0}, kFullScreen{Action::FullScreen, 0};

// The switch letter counts in either case, after "/" or "-", and its number may follow a colon or
// be the next argument. 65538 does not fit in 16 bits (cut short it would be 2), and
// 18446744073709551615 is the largest 64-bit value.
INSTANTIATE_TEST_SUITE_P(
    Accepted, SaverArguments,
    testing::Values(Arguments{{}, kSettings}, Arguments{{"/s"}, kFullScreen}, Arguments{{"/S"}, kFullScreen},
                    Arguments{{"-s"}, kFullScreen}, Arguments{{"/c"}, kSettings}, Arguments{{"-C"}, kSettings},
                    Arguments{{"/c:4242"}, SaverRequest{Action::Settings, 4242}},
                    Arguments{{"/c", "17"}, SaverRequest{Action::Settings, 17}},
                    Arguments{{"/p", "1234"}, SaverRequest{Action::Preview, 1234}},
                    Arguments{{"/P:1234"}, SaverRequest{Action::Preview, 1234}},
                    Arguments{{"-p", "65538"}, SaverRequest{Action::Preview, 65538}},
                    Arguments{{"/p", "18446744073709551615"}, SaverRequest{Action::Preview, UINT64_MAX}}),
    PrintedCaseName());

// A preview needs a nonzero number in plain decimal digits, and exactly one. 18446744073709551616
// is 2^64, which would wrap round to 0 if overflow went unnoticed. Full screen takes no number at
// all.
INSTANTIATE_TEST_SUITE_P(
    Refused, SaverArguments,
    testing::Values(Arguments{{"/p"}, std::nullopt}, Arguments{{"/p:"}, std::nullopt},
                    Arguments{{"/p", "0"}, std::nullopt}, Arguments{{"/p", "-5"}, std::nullopt},
                    Arguments{{"/p", "12a"}, std::nullopt}, Arguments{{"/p", "0x10"}, std::nullopt},
                    Arguments{{"/p", "18446744073709551616"}, std::nullopt}, Arguments{{"/p", "1", "2"}, std::nullopt},
                    Arguments{{"/s", "1"}, std::nullopt}, Arguments{{"/s:1"}, std::nullopt},
                    Arguments{{"/sx"}, std::nullopt}, Arguments{{"/a"}, std::nullopt}, Arguments{{"s"}, std::nullopt},
                    Arguments{{"/"}, std::nullopt}, Arguments{{"--saver"}, std::nullopt}),
    PrintedCaseName());

// One row: what the registry holds, with nullopt for a value that is absent, and the settings
// expected from it. Only the name is printed, so it alone makes the case name.
struct Stored {
    const char* name;
    std::optional<std::string> modes;
    std::optional<uint32_t> length;
    SaverSettings settings;
    friend std::ostream& operator<<(std::ostream& out, const Stored& p) { return out << p.name; }
};

class StoredSettings : public testing::TestWithParam<Stored> {};

// The two values are judged apart: a bad mode list leaves a good length standing, and the other
// way round.
TEST_P(StoredSettings, FallBackValueByValue)
{
    EXPECT_EQ(SettingsFromStored(GetParam().modes, GetParam().length), GetParam().settings);
}

// The order matters, since vectors are compared element by element.
const std::vector<StartupClick> kDefaultModes{StartupClick::Flow, StartupClick::Start, StartupClick::FlowToggle,
                                              StartupClick::Line};

// One bad entry discards the whole list: "frac,spin" gives the default modes, not Frac alone,
// while its length 9 stays. Blanks are not trimmed. Lengths run from 0 to 2147483647 (2^31 - 1);
// one more falls back to 50.
INSTANTIATE_TEST_SUITE_P(
    Read, StoredSettings,
    testing::Values(Stored{"nothing stored", std::nullopt, std::nullopt, {kDefaultModes, 50}},
                    Stored{"both good", "frac,line", 7, {{StartupClick::Frac, StartupClick::Line}, 7}},
                    Stored{"order kept", "line,flow", 0, {{StartupClick::Line, StartupClick::Flow}, 0}},
                    Stored{"longest walk", "frac", 2147483647u, {{StartupClick::Frac}, 2147483647u}},
                    Stored{"walk too long", "frac", 2147483648u, {{StartupClick::Frac}, 50}},
                    Stored{"unknown mode", "frac,spin", 9, {kDefaultModes, 9}},
                    Stored{"mode twice", "line,line", 9, {kDefaultModes, 9}},
                    Stored{"no mode", "", 9, {kDefaultModes, 9}},
                    Stored{"spaces", "frac, line", std::nullopt, {kDefaultModes, 50}}),
    PrintedCaseName());

TEST(SaverSettings, DefaultsAreTheLinuxSaversModesAndTheEditBoxsLength)
{
    const SaverSettings defaults = DefaultSaverSettings();
    EXPECT_EQ(defaults.modes, kDefaultModes);
    EXPECT_EQ(defaults.length, 50u);
    // The startup actions carry the length as text and the clicks in unchanged order.
    const StartupActions actions = SaverStartup(defaults);
    EXPECT_EQ(actions.length, "50");
    EXPECT_EQ(actions.clicks, kDefaultModes);
}

TEST(SaverSettings, ModesAreStoredInTheOrderOfTheControlsAndReadBack)
{
    // Given out of order on purpose: storing sorts them, whereas reading keeps the order it finds.
    const std::vector<StartupClick> clicked{StartupClick::Line, StartupClick::Start, StartupClick::Flow};
    EXPECT_EQ(StoredModes(clicked), "flow,start,line");
    EXPECT_EQ(StoredModes({}), "");
    for (const SaverModeChoice& choice : kSaverModeChoices) {
        EXPECT_EQ(ParseModes(choice.name), std::vector<StartupClick>{choice.click}) << choice.name;
        // The default is four clicks, so a fallback could not pass for the single click expected
        // here.
        EXPECT_EQ(SettingsFromStored(StoredModes({choice.click}), 1).modes, std::vector<StartupClick>{choice.click});
    }
}

}  // namespace
