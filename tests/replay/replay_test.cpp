// The runner on the real window and the headless host: clicks, typing, ticks
// and the virtual clock, as a script drives them.
#include "tools/replay/Replay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Session.h"
#include "support/CaseName.h"

namespace {

class Replaying : public testing::Test {
protected:
    // Runs `script` on this test's session; returns the exit status.
    int Run(const std::string& script)
    {
        std::istringstream in(script);
        return RunScript(in, "test.replay", s.host, *s.form, errors);
    }
    bool FlowChecked() const { return s.form->CBFlow.Checked(); }

    Session s;
    std::ostringstream errors;
};

struct ClickCase {
    const char* name;
    const char* timer;  // the timer the click switches on; none for the check box
};

class ClickByNameOrCaption : public Replaying, public testing::WithParamInterface<ClickCase> {};

TEST_P(ClickByNameOrCaption, RunsTheControlsClick)
{
    const ClickCase& p = GetParam();
    ASSERT_EQ(Run(std::string("click ") + p.name + "\n"), 0) << errors.str();
    if (p.timer) {
        for (const char* timer : {"Timer1", "Timer2", "Timer3", "Timer4"})
            EXPECT_EQ(dynamic_cast<TTimer*>(s.form->FindComponent(timer))->Enabled(), std::string(timer) == p.timer)
                << timer;
        EXPECT_FALSE(FlowChecked());
    } else {
        EXPECT_TRUE(FlowChecked());
        ASSERT_EQ(Run(std::string("click ") + p.name + "\n"), 0);
        EXPECT_FALSE(FlowChecked());  // a second click flips it back
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, ClickByNameOrCaption,
                         testing::Values(ClickCase{"Button1", "Timer1"}, ClickCase{"Start", "Timer1"},
                                         ClickCase{"Button2", "Timer2"}, ClickCase{"Flow toggle", "Timer2"},
                                         ClickCase{"Button3", "Timer3"}, ClickCase{"Frac", "Timer3"},
                                         ClickCase{"Button4", "Timer4"}, ClickCase{"Line", "Timer4"},
                                         ClickCase{"CBFlow", nullptr}, ClickCase{"Flow", nullptr}),
                         [](const auto& info) { return CaseName(info.param.name); });

// A script that cannot be read stops the run with the reason (a folder opens
// like a file, and only reading it fails).
TEST_F(Replaying, AScriptThatCannotBeReadSaysWhy)
{
#if defined(_WIN32)
    GTEST_SKIP() << "Windows opens no folder as a file (the tool refuses a folder before opening it)";
#endif
    std::ifstream folder("/");
    ASSERT_TRUE(folder.is_open());
    EXPECT_EQ(RunScript(folder, "root", s.host, *s.form, errors), 2);
    EXPECT_EQ(errors.str(), "root: reading the script failed: Is a directory\n");
}

TEST_F(Replaying, UnknownControlsAreScriptErrorsNamingTheLine)
{
    for (const char* name : {"Image1", "eMaxLength", "Timer1", "Form1", "start", "Flow  toggle", "Button5"}) {
        SCOPED_TRACE(name);
        errors.str("");
        EXPECT_EQ(Run(std::string("# a comment\n\nclick ") + name + "\nclick Start\n"), 2);
        EXPECT_NE(errors.str().find("test.replay, line 3: click: "), std::string::npos) << errors.str();
        EXPECT_FALSE(s.form->Timer1.Enabled());  // the run stopped at the error
    }
}

TEST_F(Replaying, TypeSetsTheEditBoxVerbatim)
{
    ASSERT_EQ(Run("type  12 \n"), 0);
    EXPECT_EQ(s.form->eMaxLength.Text(), " 12 ");
    ASSERT_EQ(Run("type\r\n"), 0);  // a CRLF line ending is no part of the line
    EXPECT_EQ(s.form->eMaxLength.Text(), "");
}

TEST_F(Replaying, TickDeliversNowWithoutMovingTheClock)
{
    ASSERT_EQ(Run("wait 700\nclick Flow toggle\ntick Timer2 3\n"), 0);
    EXPECT_TRUE(FlowChecked());  // flipped three times
    EXPECT_EQ(s.form->Timer2.Interval(), 30000u);
    EXPECT_EQ(s.host.Now(), 700u);
    ASSERT_EQ(Run("tick Timer2 0\n"), 0);
    EXPECT_TRUE(FlowChecked());
}

TEST_F(Replaying, TickOfADisabledOrUnknownTimerIsAScriptError)
{
    const struct {
        const char* script;
        const char* says;
    } cases[] = {
        {"tick Timer1\n", "line 1: tick: Timer1 is disabled"},
        {"click Start\nclick Start\ntick Timer1 0\n", "line 3: tick: Timer1 is disabled"},
        {"click Flow toggle\ntick Timer4\n", "line 2: tick: Timer4 is disabled"},
        {"tick Timer5\n", "line 1: tick: no timer is named 'Timer5'"},
        {"tick Button1\n", "line 1: tick: no timer is named 'Button1'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        errors.str("");
        EXPECT_EQ(Run(c.script), 2);
        EXPECT_NE(errors.str().find(c.says), std::string::npos) << errors.str();
    }
}

// The flow schedule shows the countdowns: each of its ticks flips the box.
// It starts at 2000 ms, then stays on for 30000 ms and off for 900 ms.
struct Timing {
    const char* script;
    bool checked;
};

class Countdowns : public Replaying, public testing::WithParamInterface<Timing> {};

TEST_P(Countdowns, FlipTheBoxWhenTheyEnd)
{
    ASSERT_EQ(Run(GetParam().script), 0) << errors.str();
    EXPECT_EQ(FlowChecked(), GetParam().checked);
}

INSTANTIATE_TEST_SUITE_P(
    FlowSchedule, Countdowns,
    testing::Values(
        Timing{"click Flow toggle\nwait 1999\n", false}, Timing{"click Flow toggle\nwait 2000\n", true},
        Timing{"click Flow toggle\nwait 1000\nwait 999\nwait 1\n", true},
        // Enabling starts a fresh countdown at the current time.
        Timing{"wait 500\nclick Flow toggle\nwait 1999\n", false},
        Timing{"wait 500\nclick Flow toggle\nwait 2000\n", true},
        // The next countdown takes the interval the tick left: 30000.
        Timing{"click Flow toggle\nwait 31999\n", true}, Timing{"click Flow toggle\nwait 32000\n", false},
        Timing{"click Flow toggle\nwait 32899\n", false}, Timing{"click Flow toggle\nwait 32900\n", true},
        // A delivered tick starts a fresh countdown too, at the time it is delivered.
        Timing{"click Flow toggle\nwait 1000\ntick Timer2\nwait 29999\n", true},
        Timing{"click Flow toggle\nwait 1000\ntick Timer2\nwait 30000\n", false},
        // Stopped, the schedule keeps its last interval and starts afresh with it.
        Timing{"click Flow toggle\nwait 2000\nclick Flow toggle\nwait 90000\n", true},
        Timing{"click Flow toggle\nwait 2000\nclick Flow toggle\nwait 5\nclick Flow toggle\nwait 29999\n", true},
        Timing{"click Flow toggle\nwait 2000\nclick Flow toggle\nwait 5\nclick Flow toggle\nwait 30000\n", false}),
    [](const auto& info) { return CaseName(info.param.script); });

// "Start" and "Frac" both tick every 10 ms on the same grid and the same
// random source, so their order shows: at equal times the lower timer goes
// first, and the flow schedule's first flip at 2000 ms comes between them.
TEST_F(Replaying, WaitInterleavesTimersInTimeOrderLowerTimerFirst)
{
    const std::string start = "click Start\nclick Frac\nclick Line\nclick Flow toggle\n";
    ASSERT_EQ(Run(start + "wait 2000\n"), 0) << errors.str();

    auto byHand = [&](bool lowerFirst) {
        auto session = std::make_unique<Session>();
        std::istringstream in(start);
        EXPECT_EQ(RunScript(in, "by hand", session->host, *session->form, errors), 0);
        TForm1& form = *session->form;
        for (int t = 10; t <= 2000; t += 10) {
            std::vector<TTimer*> due = {&form.Timer1, &form.Timer3};
            if (t == 2000) due.insert(due.begin() + 1, &form.Timer2);
            if (t % 200 == 0) due.push_back(&form.Timer4);
            if (!lowerFirst) std::reverse(due.begin(), due.end());
            for (TTimer* timer : due) session->host.Tick(*timer);
        }
        return session;
    };
    auto sameGrids = [](const FieldState& a, const FieldState& b) {
        for (int c = 0; c < a.Cols; ++c)
            for (int r = 0; r < a.Rows; ++r)
                if (a.FieldA[c][r] != b.FieldA[c][r] || a.FieldB[c][r] != b.FieldB[c][r] ||
                    a.Velocity[c][r] != b.Velocity[c][r])
                    return false;
        return true;
    };
    const auto inOrder = byHand(true);
    EXPECT_TRUE(sameGrids(s.Fields(), inOrder->Fields()));
    EXPECT_EQ(FlowChecked(), inOrder->form->CBFlow.Checked());
    EXPECT_EQ(s.ReportTexts(), inOrder->ReportTexts());
    EXPECT_FALSE(sameGrids(s.Fields(), byHand(false)->Fields()));  // the order does matter
    EXPECT_EQ(s.host.Now(), 2000u);
}

TEST_F(Replaying, TheClockStopsAtItsLastMillisecond)
{
    constexpr uint64_t kLast = UINT64_MAX;
    // A countdown that would end past the last millisecond never ends...
    ASSERT_EQ(Run("wait 18446744073709551000\nclick Flow toggle\nwait 615\n"), 0) << errors.str();
    EXPECT_FALSE(FlowChecked());
    EXPECT_EQ(s.host.Now(), kLast);
    // ...and the clock cannot pass it.
    EXPECT_EQ(Run("wait 0\nwait 1\n"), 2);
    EXPECT_NE(errors.str().find("line 2: wait: the clock would pass"), std::string::npos) << errors.str();
    EXPECT_EQ(s.host.Now(), kLast);
}

TEST_F(Replaying, ACountdownMayEndOnTheLastMillisecond)
{
    ASSERT_EQ(Run("wait 18446744073709549615\nclick Flow toggle\nwait 2000\n"), 0) << errors.str();
    EXPECT_TRUE(FlowChecked());
}

TEST_F(Replaying, ReportsArePrintedAsErrorLines)
{
    std::ostringstream out;
    PrintReports(s.host, out);
    ASSERT_EQ(Run("type abc\nclick Frac\ntick Timer3 2\ntype\ntick Timer3\ntype 1\ntick Timer3\n"), 0);
    EXPECT_EQ(out.str(),
              "error: 'abc' is not a valid integer value.\n"
              "error: 'abc' is not a valid integer value.\n"
              "error: '' is not a valid integer value.\n");
    EXPECT_TRUE(s.host.Reports().empty());  // printed, not kept
}

}  // namespace
