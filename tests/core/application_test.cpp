// The application object: its title, the exception report's text and its
// one-box-at-a-time behaviour, and the timers' Enabled/Interval rule.
#include <gtest/gtest.h>

#include "Session.h"

namespace {

TEST(Title, IsProgramFileNameWithoutFolderAndExtensionRestLowerCase)
{
    EXPECT_EQ(TitleFromProgramPath("/usr/bin/verdigris"), "verdigris");
    EXPECT_EQ(TitleFromProgramPath("C:\\Apps\\Verdigris.EXE"), "Verdigris");
    EXPECT_EQ(TitleFromProgramPath("./VERDIGRIS"), "Verdigris");
    EXPECT_EQ(TitleFromProgramPath("build/verdigris-replay"), "verdigris-replay");
}

TEST(ReportText, AppendsFullStopWhenLastCharacterSortsAfterDot)
{
    EXPECT_EQ(ReportText("Floating point overflow"), "Floating point overflow.");
    EXPECT_EQ(ReportText("'abc' is not a valid integer value"), "'abc' is not a valid integer value.");
    EXPECT_EQ(ReportText("Done."), "Done.");
    EXPECT_EQ(ReportText("value (x)"), "value (x)");  // ')' sorts before '.'
    EXPECT_EQ(ReportText("count 7"), "count 7.");     // digits sort after '.'
    EXPECT_EQ(ReportText("a-"), "a-");
    EXPECT_EQ(ReportText(""), "");
}

TEST(ExceptionReport, CaptionIsTitleAndOneBoxAtATime)
{
    Session s;
    s.host.HoldReports(true);
    s.host.Type(s.form->eMaxLength, "abc");
    s.host.Click(s.form->Button3);  // "Frac" on: every tick fails
    s.host.Advance(10);
    ASSERT_EQ(s.host.Reports().size(), 1u);
    EXPECT_EQ(s.host.Reports()[0].Caption, "verdigris");
    EXPECT_EQ(s.host.Reports()[0].Text, "'abc' is not a valid integer value.");
    EXPECT_FALSE(s.form->Enabled());

    s.host.Advance(100);  // ten more failing ticks while the box is up
    EXPECT_EQ(s.host.Reports().size(), 1u);
    EXPECT_TRUE(s.form->Timer3.Enabled());

    s.host.Click(s.form->Button3);  // the disabled window takes no click
    EXPECT_TRUE(s.form->Timer3.Enabled());

    s.host.DismissReport();
    EXPECT_TRUE(s.form->Enabled());
    s.host.Advance(10);
    EXPECT_EQ(s.host.Reports().size(), 2u);
}

// A mode whose every tick fails: after each OK, the window has a second in
// which no report comes back, to stop the mode or mend its text.
TEST(ExceptionReport, HeldBackForASecondAfterAPersonClosesIt)
{
    Session s;
    s.host.HoldReports(true);
    s.host.WatchAsPerson(true);
    s.host.Type(s.form->eMaxLength, "abc");
    s.host.Click(s.form->Button3);
    s.host.Advance(10);
    ASSERT_EQ(s.host.Reports().size(), 1u);
    s.host.Advance(5);
    s.host.DismissReport();  // at 15; the ticks at 20 .. 1010 are dropped
    s.host.Advance(1000 - 5 - 1);
    EXPECT_EQ(s.host.Reports().size(), 1u);
    EXPECT_TRUE(s.form->Enabled());
    s.host.Advance(20);  // the tick at 1020 is shown
    EXPECT_EQ(s.host.Reports().size(), 2u);
}

TEST(Timer, OnlyAChangedValueRestartsTheCountdown)
{
    Session s;
    TTimer& flow = s.form->Timer2;
    s.host.Click(s.form->Button2);  // enabled at 0: due at 2000
    s.host.Advance(1500);
    flow.SetInterval(2000);  // same value: no restart
    s.host.Advance(500);
    EXPECT_TRUE(s.form->CBFlow.Checked());  // flipped at 2000

    s.host.Advance(10000);  // next interval 30000 from 2000
    flow.SetInterval(900);  // a new value restarts the countdown at 12000
    s.host.Advance(899);
    EXPECT_TRUE(s.form->CBFlow.Checked());
    s.host.Advance(1);
    EXPECT_FALSE(s.form->CBFlow.Checked());
}

TEST(Timer, EnablingStartsFreshCountdownAndStopsWhenDisabled)
{
    Session s;
    s.host.Advance(7);
    s.host.Click(s.form->Button1);  // "Start" at 7: first tick at 17
    s.host.Advance(9);
    EXPECT_FALSE(s.form->Image1.Picture());
    s.host.Advance(1);
    EXPECT_TRUE(s.form->Image1.Picture());
    s.host.Click(s.form->Button1);
    EXPECT_FALSE(s.form->Timer1.Enabled());
}

}  // namespace
