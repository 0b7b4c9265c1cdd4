// Modes running together on the same grids: "Start" overflowing with "Flow"
// off while "Frac" runs, its recovery once "Flow" is on, and the "Line"
// walkers' clamp on velocities that "Start" reversed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Session.h"
#include "support/CaseName.h"
#include "toolkit/FloatMath.h"

namespace {

// The grids as plain copies, to compare a tick's before and after.
struct Snapshot {
    std::vector<double> fieldA, fieldB, velocity;

    static Snapshot Of(const FieldState& f)
    {
        Snapshot shot;
        for (int32_t c = 0; c < f.Cols; ++c) {
            shot.fieldA.insert(shot.fieldA.end(), f.FieldA[c], f.FieldA[c] + f.Rows);
            shot.fieldB.insert(shot.fieldB.end(), f.FieldB[c], f.FieldB[c] + f.Rows);
            shot.velocity.insert(shot.velocity.end(), f.Velocity[c], f.Velocity[c] + f.Rows);
        }
        return shot;
    }
};

// Texts of the reports shown since the last call.
std::vector<std::string> TakeReports(Session& s)
{
    std::vector<std::string> texts = s.ReportTexts();
    s.host.ClearReports();
    return texts;
}

// "Flow" goes on after the first overflow and this many more failing ticks.
struct LateFlow {
    int failingTicks;
    bool recovers;
    friend std::ostream& operator<<(std::ostream& out, const LateFlow& p)
    {
        return out << p.failingTicks << " failing ticks";
    }
};

class StartOverflowWhileFracRuns : public testing::TestWithParam<LateFlow> {
protected:
    // Every tick since the last call scanned the whole field and painted
    // every interior cell from it: the last one ("Frac", after "Start" at the
    // same time) left a consistent range and frame.
    void ExpectCompleteFrame()
    {
        const FieldState& f = s.Fields();
        double max = 0, min = 0;
        for (int32_t c = 0; c < f.Cols; ++c)
            for (int32_t r = 0; r < f.Rows; ++r) {
                ASSERT_TRUE(std::isfinite(f.FieldA[c][r]));
                max = std::max(max, f.FieldA[c][r]);
                min = std::min(min, f.FieldA[c][r]);
            }
        EXPECT_EQ(f.MaxValue, max);
        EXPECT_EQ(f.MinValue, min);
        EXPECT_EQ(f.Range, min - max);
        const TBitmap shown = PictureArea(s.form->Image1, clBtnFace);
        for (int32_t c = 1; c < f.Cols - 1; ++c)
            for (int32_t r = 1; r < f.Rows - 1; ++r) {
                const Extended d = 255 - ((Extended(f.FieldA[c][r]) - max) * 255) / (min - max);
                const int32_t truncated = TruncToInt32(d);
                const uint32_t green = truncated < 0 ? 0 : truncated;
                ASSERT_EQ(shown.Pixel(c * 6 + 3, r * 6 + 3), PixelOf(green << 8)) << c << "," << r;
            }
    }

    Session s;
};

TEST_P(StartOverflowWhileFracRuns, FlowOnRecoversUnlessTheFaultSettledInColumnZero)
{
    s.host.Click(s.form->Button3);  // "Frac"
    s.host.Click(s.form->Button1);  // "Start", "Flow" off

    // The field grows about 2.3-fold per step; the walks' +-1 do not change
    // that, so the first overflow still comes after some 850 ticks.
    while (s.host.Now() < 20000 && s.host.Reports().empty()) s.host.Advance(10);
    ASSERT_EQ(TakeReports(s), std::vector<std::string>{"Floating point overflow."});
    EXPECT_GT(s.host.Now(), 8000u);
    EXPECT_LT(s.host.Now(), 9000u);

    // The overflowed field keeps faulting, in "Start" and in the range that
    // "Frac" stores; both modes stay on.
    s.host.Advance(10 * GetParam().failingTicks);
    for (const std::string& text : TakeReports(s)) ASSERT_EQ(text, "Floating point overflow.");
    EXPECT_TRUE(s.form->Timer1.Enabled());
    EXPECT_TRUE(s.form->Timer3.Enabled());

    s.host.Click(s.form->CBFlow);
    s.host.Advance(500);
    std::vector<std::string> after = TakeReports(s);
    if (GetParam().recovers) {
        // Once a step completes in the replace form, nothing faults again.
        EXPECT_LE(after.size(), 20u);
        s.host.Advance(2000);
        EXPECT_EQ(TakeReports(s), std::vector<std::string>{});
        ExpectCompleteFrame();
        return;
    }
    // Left faulting longer, the step stops at one of the first cells of
    // column 0, whose neighbours in columns 1 and Cols - 1 it never reaches
    // to rewrite: every "Start" tick meets the same overflow, "Flow" or not.
    EXPECT_GE(after.size(), 50u);
    for (const std::string& text : after) ASSERT_EQ(text, "Floating point overflow.");
    // Only a reseed ends it: "Start" twice, off and on again.
    s.host.Click(s.form->Button1);
    s.host.Click(s.form->Button1);
    s.host.Advance(2000);
    EXPECT_EQ(TakeReports(s), std::vector<std::string>{});
    ExpectCompleteFrame();
}

INSTANTIATE_TEST_SUITE_P(FlowAfter, StartOverflowWhileFracRuns,
                         testing::Values(LateFlow{0, true}, LateFlow{3, true}, LateFlow{20, false},
                                         LateFlow{100, false}),
                         PrintedCaseName());

// Whether `now` is what one or more visits of a walker make of a cell that
// held `start`: each visit adds the velocity, then clamps to 0 .. ceiling.
bool ReachedByVisits(double start, double velocity, double now, double ceiling)
{
    double cell = start;
    for (int visit = 1; visit <= 50; ++visit) {  // a walk of 50 steps visits a cell at most 50 times
        cell = static_cast<double>(Extended(velocity) + cell);
        if (cell < 0) cell = 0;
        if (cell >= ceiling) cell = ceiling;
        if (cell == now) return true;
    }
    return false;
}

TEST(LineOnReversedVelocities, DepositsStayClampedAtZero)
{
    Session s;
    s.host.Click(s.form->Button4);  // "Line"
    s.host.Click(s.form->Button1);  // "Start", "Flow" off: many velocities reverse

    size_t clampedOnReversed = 0, reversedVisits = 0;
    for (int round = 0; round < 5; ++round) {
        s.host.Advance(190);
        const Snapshot before = Snapshot::Of(s.Fields());
        s.host.Tick(s.form->Timer4);  // one "Line" tick with no "Start" tick inside it
        const Snapshot after = Snapshot::Of(s.Fields());
        ASSERT_TRUE(s.host.Reports().empty()) << s.host.Reports()[0].Text;

        for (size_t i = 0; i < before.fieldA.size(); ++i) {
            EXPECT_EQ(after.velocity[i], before.velocity[i]) << "the walkers change no velocity";
            struct Trail {
                double halved, now;
            };
            for (Trail t :
                 {Trail{before.fieldA[i] * 0.5, after.fieldA[i]}, Trail{before.fieldB[i] * 0.5, after.fieldB[i]}}) {
                if (t.now == t.halved) continue;  // not visited (or visited at 0 on a reversed cell)
                // Every visited cell is clamped at or above 0, whatever the sign.
                ASSERT_GE(t.now, 0.0) << "cell " << i;
                ASSERT_TRUE(ReachedByVisits(t.halved, before.velocity[i], t.now, s.Fields().Ceiling))
                    << "cell " << i << ": " << t.halved << " -> " << t.now << " with velocity " << before.velocity[i];
                if (before.velocity[i] > 0) continue;
                ++reversedVisits;
                if (t.halved < 1) {  // one visit takes it below 0: it stays at 0
                    ASSERT_EQ(t.now, 0.0) << "cell " << i;
                    ++clampedOnReversed;
                }
            }
        }
        for (double b : after.fieldB) ASSERT_GE(b, 0.0);
    }
    // The walkers did cross reversed cells, and small values went to 0.
    EXPECT_GT(reversedVisits, 20u);
    EXPECT_GT(clampedOnReversed, 10u);
}

}  // namespace
