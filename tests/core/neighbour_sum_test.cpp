// The neighbour-sum mode ("Start") and the flow schedule ("Flow toggle").
#include <gtest/gtest.h>

#include "Session.h"
#include "sim/NeighbourSum.h"
#include "support/CaseName.h"

namespace {

TEST(Start, SeedsHundredthsAndUnitVelocities)
{
    Session s;
    s.host.Click(s.form->Button1);
    const FieldState& f = s.Fields();
    EXPECT_EQ(f.FieldA[0][0], 0.30);
    EXPECT_EQ(f.FieldA[0][1], 0.82);
    EXPECT_EQ(f.FieldA[0][2], 0.90);
    EXPECT_EQ(f.Velocity[99][75], 1.0);
    EXPECT_EQ(f.FieldB[0][0], 0.0);  // untouched
    EXPECT_TRUE(s.form->Timer1.Enabled());
    s.host.Click(s.form->Button1);  // stops, reseeding on the way
    EXPECT_FALSE(s.form->Timer1.Enabled());
    EXPECT_NE(f.FieldA[0][0], 0.30);
}

// On a 3 x 3 torus with values 1..9 (column-major) and flow on, each cell
// reads the column on its left as already updated and the one on its right
// as not yet updated. Worked out by hand; every value is exact in binary.
TEST(NeighbourStep, InPlaceOrderOnATorus)
{
    FieldState f = SmallState(3, 3);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            f.FieldA[c][r] = 1 + c * 3 + r;
            f.Velocity[c][r] = 1;
        }
    NeighbourStep(f, true);
    const double expected[3][3] = {{17, 16.5, 16}, {22.375, 22.25, 22.125}, {29.21875, 29.375, 29.53125}};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) EXPECT_EQ(f.FieldA[c][r], expected[c][r]) << c << "," << r;
}

// On a 2 x 2 torus cell (0,0) reads cell (1,1) four times, so its running
// sum shows when a reversal happens and that it counts from the next term.
struct Reversal {
    double value, velocity;
    bool flow;
    double cell;           // FieldA[0][0] after the step, which started at 1
    double velocityAfter;  // Velocity[1][1]
    friend std::ostream& operator<<(std::ostream& out, const Reversal& p)
    {
        return out << p.velocity << "x" << p.value << (p.flow ? " flow" : " accumulate");
    }
};

class NeighbourReversal : public testing::TestWithParam<Reversal> {};

TEST_P(NeighbourReversal, OnlyAboveCeilingOrBelowZero)
{
    const Reversal& p = GetParam();
    FieldState f = SmallState(2, 2);
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r) f.Velocity[c][r] = 1;
    f.FieldA[0][0] = 1;
    f.FieldA[1][1] = p.value;
    f.Velocity[1][1] = p.velocity;
    NeighbourStep(f, p.flow);
    EXPECT_EQ(f.FieldA[0][0], p.cell);
    EXPECT_EQ(f.Velocity[1][1], p.velocityAfter);
}

INSTANTIATE_TEST_SUITE_P(RunningSum, NeighbourReversal,
                         testing::Values(Reversal{250, 1, true, 260, 1},   // sums reach exactly 1000: no reversal
                                         Reversal{300, 1, true, 310, -1},  // the fourth term passes 1000
                                         Reversal{400, 1, true, 210, -1},  // 1200 reverses; the last term subtracts
                                         Reversal{5, -1, true, 12.5, 1},   // -5 reverses; the sum then reaches 0, 5, 10
                                         Reversal{0, -1, true, 10, -1},    // -0 leaves the sum at 0: no reversal
                                         Reversal{300, 1, false, 311, -1}),  // flow off adds the amount to the cell
                         PrintedCaseName());

TEST(NeighbourStep, FlowOffAccumulatesAtLeastBias)
{
    FieldState f = SmallState(4, 4);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            f.FieldA[c][r] = 0.5;
            f.Velocity[c][r] = 1;
        }
    NeighbourStep(f, false);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_GE(f.FieldA[c][r], 10.5);
}

// Left to run with "Flow" off, the field grows until a running sum
// overflows a double, near the 846th step.
class FirstOverflow : public testing::Test {
protected:
    void SetUp() override
    {
        s.host.Click(s.form->Button1);
        for (ticks = 1; ticks < 2000; ++ticks) {
            before = CopyOfFieldA();
            picture = PictureArea(s.form->Image1, clBtnFace);
            s.host.Tick(s.form->Timer1);
            if (!s.host.Reports().empty()) break;
        }
    }
    std::vector<double> CopyOfFieldA() const
    {
        std::vector<double> copy;
        for (int c = 0; c < 100; ++c) copy.insert(copy.end(), s.Fields().FieldA[c], s.Fields().FieldA[c] + 76);
        return copy;
    }

    Session s;
    int ticks = 0;
    std::vector<double> before;
    TBitmap picture{1, 1, clWhite};
};

TEST_F(FirstOverflow, ReportedOnceAtAbout846thTickWithTimerStillEnabled)
{
    EXPECT_GE(ticks, 840);
    EXPECT_LE(ticks, 852);
    EXPECT_EQ(s.ReportTexts(), std::vector<std::string>{"Floating point overflow."});
    EXPECT_TRUE(s.form->Timer1.Enabled());
}

TEST_F(FirstOverflow, KeepsCellsWrittenBeforeTheFaultAndSkipsTheRepaint)
{
    std::vector<double> after = CopyOfFieldA();
    EXPECT_NE(after.front(), before.front());  // column 0 was updated before the fault
    size_t changed = 0;
    for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
    EXPECT_LT(changed, after.size());  // the step stopped part-way
    TBitmap shown = PictureArea(s.form->Image1, clBtnFace);
    for (int y = 0; y < shown.Height(); ++y)
        ASSERT_TRUE(std::equal(shown.Scanline(y), shown.Scanline(y) + shown.Width(), picture.Scanline(y)));
}

TEST_F(FirstOverflow, RecoversOnceFlowIsOn)
{
    s.host.Tick(s.form->Timer1);
    EXPECT_EQ(s.host.Reports().size(), 2u);  // the same overflow again
    s.host.Click(s.form->CBFlow);
    // A running sum of huge values may still overflow part-way; once a step
    // completes in the replace form, later steps cannot overflow.
    int failing = 0;
    for (s.host.ClearReports(); failing < 50; ++failing) {
        s.host.Tick(s.form->Timer1);
        if (s.host.Reports().empty()) break;
        s.host.ClearReports();
    }
    EXPECT_LT(failing, 50);
    for (int i = 0; i < 20; ++i) s.host.Tick(s.form->Timer1);
    EXPECT_TRUE(s.host.Reports().empty());
}

TEST(FlowSchedule, OnForThirtySecondsOffForPointNine)
{
    Session s;
    s.host.Click(s.form->Button2);
    EXPECT_FALSE(s.form->Image1.Picture());  // seeds nothing, paints nothing
    struct Flip {
        uint64_t at;
        bool checked;
        unsigned interval;
    };
    uint64_t now = 0;
    for (Flip flip : {Flip{2000, true, 30000}, Flip{32000, false, 900}, Flip{32900, true, 30000}}) {
        s.host.Advance(flip.at - 1 - now);
        EXPECT_NE(s.form->CBFlow.Checked(), flip.checked) << "before " << flip.at;
        s.host.Advance(1);
        now = flip.at;
        EXPECT_EQ(s.form->CBFlow.Checked(), flip.checked) << "at " << flip.at;
        EXPECT_EQ(s.form->Timer2.Interval(), flip.interval);
    }
    s.host.Click(s.form->Button2);  // stopping leaves box and interval as they are
    s.host.Advance(60000);
    EXPECT_TRUE(s.form->CBFlow.Checked());
    EXPECT_EQ(s.form->Timer2.Interval(), 30000u);
    s.host.Click(s.form->Button2);  // started again, it waits the interval it last set
    s.host.Advance(29999);
    EXPECT_TRUE(s.form->CBFlow.Checked());
    s.host.Advance(1);
    EXPECT_FALSE(s.form->CBFlow.Checked());
}

}  // namespace
