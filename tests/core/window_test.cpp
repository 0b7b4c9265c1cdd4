// The window as created: its layout, timers, state and the seeding that the
// walk modes share; the random source it draws from.
#include <gtest/gtest.h>

#include <cmath>

#include "Session.h"

namespace {

// A new RandomSource starts from a fixed state, so its numbers can be written out. Each Next()
// moves that state on, so the five values hold only in this order and only after exactly one
// discarded draw.
TEST(RandomSource, FirstValuesAfterTheStartUpDraw)
{
    RandomSource random;
    random.Next();  // discarded at start-up
    for (int expected : {130, 10982, 1090, 11656, 7117}) EXPECT_EQ(random.Next(), expected);
}

TEST(Window, LayoutCaptionsAndTabOrder)
{
    Session s;
    const TFormLayout& layout = s.form->Layout();
    EXPECT_EQ(layout.Caption, "Form1");
    // The four numbers go into vectors so that one check compares them all and a failure prints
    // both sets.
    EXPECT_EQ((std::vector<int>{layout.Left, layout.Top, layout.Width, layout.Height}),
              (std::vector<int>{162, 94, 670, 561}));
    EXPECT_EQ(layout.Color, clBtnFace);
    EXPECT_EQ(layout.Font.Name, "MS Sans Serif");
    EXPECT_EQ(layout.Font.Height, -11);

    struct Row {
        const char* name;
        TBounds bounds;
        const char* caption;
        int tabOrder;
    };
    // The rows stand in tab order, 0 to 5, after Image1, whose -1 marks it as outside that order.
    const Row rows[] = {
        {"Image1", {16, 16, 601, 457}, "", -1},      {"Button1", {24, 488, 75, 25}, "Start", 0},
        {"CBFlow", {112, 496, 97, 17}, "Flow", 1},   {"Button2", {232, 488, 75, 25}, "Flow toggle", 2},
        {"Button3", {320, 488, 75, 25}, "Frac", 3},  {"Button4", {408, 488, 75, 25}, "Line", 4},
        {"eMaxLength", {496, 488, 57, 21}, "50", 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The pointer is null both for an unknown name and for a component that is no TControl,
        // such as a timer; the assertion ends the test before it is used.
        auto* control = dynamic_cast<TControl*>(s.form->FindComponent(row.name));
        ASSERT_NE(control, nullptr);
        TBounds b = control->Bounds();
        EXPECT_EQ((std::vector<int>{b.Left, b.Top, b.Width, b.Height}),
                  (std::vector<int>{row.bounds.Left, row.bounds.Top, row.bounds.Width, row.bounds.Height}));
        EXPECT_EQ(control->TabOrder(), row.tabOrder);
        // Stays empty for a control that is none of these three classes, which is what the row of
        // Image1 expects.
        std::string caption;
        if (auto* button = dynamic_cast<TButton*>(control)) caption = button->Caption();
        if (auto* box = dynamic_cast<TCheckBox*>(control)) caption = box->Caption();
        if (auto* edit = dynamic_cast<TEdit*>(control)) caption = edit->Text();
        EXPECT_EQ(caption, row.caption);
    }
    EXPECT_FALSE(s.form->CBFlow.Checked());
}

// Components() lists the timers among the controls. The captions expected in
// EachModeIsItsButtonAndTheTimerItSwitches depend on this order, since that test collects the
// buttons by walking the same list.
TEST(Window, ComponentsInDeclarationOrder)
{
    Session s;
    std::vector<std::string> names;
    for (TComponent* component : s.form->Components()) names.push_back(component->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Image1", "Button1", "Timer1", "CBFlow", "Timer2", "Button2", "Button3",
                                               "Timer3", "Button4", "Timer4", "eMaxLength"}));
}

TEST(Window, TimersStartDisabledWithTheirIntervals)
{
    Session s;
    TTimer* timers[] = {&s.form->Timer1, &s.form->Timer2, &s.form->Timer3, &s.form->Timer4};
    unsigned intervals[] = {10, 2000, 10, 200};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(timers[i]->Enabled()) << timers[i]->Name();
        EXPECT_EQ(timers[i]->Interval(), intervals[i]) << timers[i]->Name();
    }
}

// A host that shows which modes run trusts this pairing: each mode button,
// found among the form's components, starts and stops its own timer and no
// other; the other controls are no modes.
TEST(Window, EachModeIsItsButtonAndTheTimerItSwitches)
{
    Session s;
    std::vector<TButton*> modes;
    for (TComponent* component : s.form->Components())
        if (auto* button = dynamic_cast<TButton*>(component); button && button->ModeTimer()) modes.push_back(button);
    std::vector<std::string> captions;
    captions.reserve(modes.size());
    for (const TButton* mode : modes) captions.push_back(mode->Caption());
    EXPECT_EQ(captions, (std::vector<std::string>{"Start", "Flow toggle", "Frac", "Line"}));
    for (TButton* mode : modes) {
        SCOPED_TRACE(mode->Caption());
        // All four timers are looked at after the first click. The second click must stop this one
        // again, because the next round expects no timer but its own to run.
        s.host.Click(*mode);
        for (const TButton* other : modes)
            EXPECT_EQ(other->ModeTimer()->Enabled(), other == mode) << other->ModeTimer()->Name();
        s.host.Click(*mode);
        EXPECT_FALSE(mode->ModeTimer()->Enabled());
    }
}

TEST(FormCreate, SizesGridsFromPictureAndSetsConstants)
{
    Session s;
    const FieldState& f = s.Fields();
    // Whole cells only: the 601 by 457 picture of the layout test gives 601 / 6 = 100 columns and
    // 457 / 6 = 76 rows, with one pixel left over each way.
    EXPECT_EQ(f.CellSize, 6);
    EXPECT_EQ(f.Cols, 100);
    EXPECT_EQ(f.Rows, 76);
    EXPECT_EQ(f.Ceiling, 1000.0);
    EXPECT_EQ(f.Bias, 10.0);
    EXPECT_EQ(f.MaxValue, 0);
    EXPECT_EQ(f.Range, 0);
    EXPECT_EQ(f.WalkerX[1], 0);
    // Nothing seeded: zero-filled grids.
    EXPECT_EQ(f.FieldA[99][75], 0);
    // The centre cell, 100 / 2 and 76 / 2. Seeding sets its velocity to 1.0, so a zero here shows
    // that creating the form does not seed.
    EXPECT_EQ(f.Velocity[50][38], 0);
    // Nothing painted: the picture shows the window's face.
    EXPECT_EQ(s.form->Image1.Picture(), nullptr);
    EXPECT_EQ(s.Shown(0, 0), 0xF0F0F0u);
}

TEST(SeedFields, FirstCellsTenthsAndZeroCentre)
{
    Session s;
    s.host.Click(s.form->Button3);  // "Frac" seeds first
    const FieldState& f = s.Fields();
    // These four match the last digits of the first draws in the RandomSource test, taken as
    // tenths: 130 gives 0.0, 10982 gives 0.2, 1090 gives 0.0 and 11656 gives 0.6. FieldA and
    // FieldB thus take turns, and the row is the inner index.
    EXPECT_EQ(f.FieldA[0][0], 0.0);
    EXPECT_EQ(f.FieldB[0][0], 0.2);
    EXPECT_EQ(f.FieldA[0][1], 0.0);
    EXPECT_EQ(f.FieldB[0][1], 0.6);
    EXPECT_EQ(f.FieldA[50][38], 0.0);
    EXPECT_EQ(f.FieldB[50][38], 0.0);
    EXPECT_EQ(f.Velocity[50][38], 1.0);
    for (int c = 0; c < f.Cols; ++c)
        for (int r = 0; r < f.Rows; ++r) {
            // Exact equality demands a whole number divided by 10. A product would fail: 3 * 0.1
            // is 0.30000000000000004, while round(3) / 10.0 is 0.3.
            double k = f.FieldA[c][r] * 10;
            ASSERT_EQ(f.FieldA[c][r], std::round(k) / 10.0) << c << "," << r;  // nearest double to k/10
            ASSERT_LE(f.FieldA[c][r], 0.9);
            ASSERT_EQ(f.Velocity[c][r], 1.0);
        }
}

}  // namespace
