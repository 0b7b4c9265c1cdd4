// What the command line's --modes and --length do to the window at start-up,
// and the values they refuse.
#include <gtest/gtest.h>

#include "Session.h"
#include "app/StartupActions.h"

namespace {

// Start-up options are applied to a fresh Session and judged by what they leave behind: which
// timers run, whether the flow box is checked, the length text, and the grids after some virtual
// time. One test replays the same list as clicks by hand and requires equal results. The remaining
// tests call ParseModes and ParseLength directly and check that the error for a refused value
// quotes the offending text.
struct Expected {
    bool timer1, timer2, timer3, timer4, flow;
};

void ExpectState(const TForm1& form, const Expected& expected, const std::string& label)
{
    EXPECT_EQ(form.Timer1.Enabled(), expected.timer1) << label;
    EXPECT_EQ(form.Timer2.Enabled(), expected.timer2) << label;
    EXPECT_EQ(form.Timer3.Enabled(), expected.timer3) << label;
    EXPECT_EQ(form.Timer4.Enabled(), expected.timer4) << label;
    EXPECT_EQ(form.CBFlow.Checked(), expected.flow) << label;
}

TEST(StartupModes, EachListClicksItsControls)
{
    struct Case {
        const char* list;
        Expected expected;
    };
    // "flow-toggle" expects Timer2 running but the flow box still unchecked: no virtual time
    // passes before the check, so the timer has not ticked yet.
    for (const Case& c : {
             Case{"flow", {false, false, false, false, true}},
             Case{"start", {true, false, false, false, false}},
             Case{"flow-toggle", {false, true, false, false, false}},
             Case{"frac", {false, false, true, false, false}},
             Case{"line", {false, false, false, true, false}},
             Case{"line,start,flow", {true, false, false, true, true}},
             Case{"flow,start,flow-toggle,frac,line", {true, true, true, true, true}},
         }) {
        // Each list gets its own Session, as a second click would toggle a timer off again.
        Session s;
        ApplyStartup(s.application, *s.form, {std::nullopt, ParseModes(c.list)});
        ExpectState(*s.form, c.expected, c.list);
        // With no length given, the text box must keep its initial "50".
        EXPECT_EQ(s.form->eMaxLength.Text(), "50") << c.list;
    }
}

// The clicks come in the order given: the grids after "frac,line" are those
// after a person clicks "Frac" then "Line", which differ from "Line" then
// "Frac" since both reseed from the one random source.
TEST(StartupModes, ClicksInTheOrderGivenAsAPersonWould)
{
    for (const char* list : {"frac,line", "line,frac", "start,frac"}) {
        Session started;
        ApplyStartup(started.application, *started.form, {"7", ParseModes(list)});
        started.host.Advance(1000);

        Session clicked;
        clicked.host.Type(clicked.form->eMaxLength, "7");
        for (StartupClick click : ParseModes(list)) {
            // Only Frac and Line are told apart; every other click falls through to Button1. That
            // suits the three lists above, but a list with "flow" or "flow-toggle" would need its
            // own branch here.
            TButton& button = click == StartupClick::Frac   ? clicked.form->Button3
                              : click == StartupClick::Line ? clicked.form->Button4
                                                            : clicked.form->Button1;
            clicked.host.Click(button);
        }
        // Both sessions must advance by the same time, since each tick changes the grids and may
        // draw from the random source.
        clicked.host.Advance(1000);

        const FieldState &a = started.Fields(), &b = clicked.Fields();
        EXPECT_TRUE(SameCells(a.FieldA, b.FieldA, a.Cols, a.Rows)) << list;
        EXPECT_TRUE(SameCells(a.FieldB, b.FieldB, a.Cols, a.Rows)) << list;
        EXPECT_EQ(started.Shown(300, 228), clicked.Shown(300, 228)) << list;
    }
}

TEST(StartupModes, TheLengthIsTypedBeforeAnyClick)
{
    Session s;
    ApplyStartup(s.application, *s.form, {ParseLength("0"), ParseModes("frac")});
    EXPECT_EQ(s.form->eMaxLength.Text(), "0");
    // This spans several "Frac" ticks. A walk of even one step would deposit on the centre at its
    // first visit, so a length that was not applied would show there.
    s.host.Advance(100);
    // Walks of length 0 leave the seeded field as it was: the centre stays 0.
    EXPECT_EQ(s.Fields().FieldA[50][38], 0.0);
    EXPECT_TRUE(s.ReportTexts().empty());
}

TEST(StartupModes, BadListsNameTheBadPart)
{
    struct Case {
        const char* list;
        const char* named;
    };
    // Names match exactly, with no trimming or case folding, and an empty item between or after
    // commas is an error quoted as ''. A repeated name is refused too, as its second click would
    // undo the first.
    for (const Case& c :
         {Case{"", "''"}, Case{"fractal", "'fractal'"}, Case{"start,", "''"}, Case{"Start", "'Start'"},
          Case{"start,,line", "''"}, Case{" start", "' start'"}, Case{"line,frac,line", "'line' given twice"}}) {
        try {
            ParseModes(c.list);
            // Reached only if ParseModes returns normally. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "accepted '" << c.list << "'";
        } catch (const BadOptionValue& error) {
            EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
        }
    }
}

TEST(StartupLength, AcceptsWholeNumbersThatFitAndNamesTheRest)
{
    // The text comes back unchanged, so "007" keeps its zeros.
    for (const char* good : {"0", "50", "007", "2147483647"}) EXPECT_EQ(ParseLength(good), good);
    // The rule is stricter than that of the text box, which takes a sign, leading spaces and $ for
    // hexadecimal. 2147483648 is one more than a 32-bit signed integer holds.
    for (const char* bad : {"", "-1", "+5", " 5", "5 ", "2147483648", "99999999999999999999", "$10", "1e3"}) {
        try {
            ParseLength(bad);
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const BadOptionValue& error) {
            EXPECT_NE(std::string(error.what()).find("'" + std::string(bad) + "'"), std::string::npos) << error.what();
        }
    }
}

}  // namespace
