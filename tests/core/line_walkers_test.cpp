// The two-walker line mode ("Line").
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "Session.h"
#include "sim/LineWalkers.h"
#include "sim/RandomWalk.h"
#include "support/CaseName.h"
#include "toolkit/FloatMath.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The line mode's tick written out from its rule, with the heading worked
// out apart from the program's arithmetic: the turn in plain double
// precision (near a heading of zero it may round differently in the last
// place, never by enough to change a move), and the move read as angles: the
// column changes when the heading lies at most 60 degrees from the
// horizontal axis, the row when it lies 30 degrees or more from it, and
// positive angles point down the picture.
struct LineModel {
    FieldState f;
    RandomSource random;

    void Tick(int32_t steps)
    {
        for (int32_t c = 0; c < f.Cols; ++c)
            for (int32_t r = 0; r < f.Rows; ++r) {
                f.FieldA[c][r] *= 0.5;
                f.FieldB[c][r] *= 0.5;
            }
        float start = static_cast<float>((random.Next() % 10) * 2 * kPi * 0.1);
        Walk(0, steps, start);
        Walk(1, steps, start);
    }

    void Walk(int k, int32_t steps, float heading)
    {
        Grid& grid = k == 0 ? f.FieldA : f.FieldB;
        int32_t& x = f.WalkerX[k];
        int32_t& y = f.WalkerY[k];
        for (; steps > 0; --steps) {
            grid[x][y] = std::clamp(StoreDouble(Extended(f.Velocity[x][y]) + grid[x][y]), 0.0, f.Ceiling);
            heading = static_cast<float>((random.Next() % 10) * kPi * 0.1 + (heading - kPi / 2));
            double angle = std::remainder(double(heading), 2 * kPi);              // -180 to 180 degrees
            double offAxis = std::min(std::fabs(angle), kPi - std::fabs(angle));  // 0 to 90 degrees
            int dx = offAxis <= kPi / 3 ? (std::fabs(angle) < kPi / 2 ? 1 : -1) : 0;
            int dy = offAxis >= kPi / 6 ? (angle > 0 ? 1 : -1) : 0;
            x = (x + dx + f.Cols) % f.Cols;
            y = (y + dy + f.Rows) % f.Rows;
        }
    }
};

void FillVelocity(FieldState& f, double velocity)
{
    for (int32_t c = 0; c < f.Cols; ++c)
        for (int32_t r = 0; r < f.Rows; ++r) f.Velocity[c][r] = velocity;
}

// Both walkers' cells: x0, y0, x1, y1.
std::vector<int32_t> Walkers(const FieldState& f) { return {f.WalkerX[0], f.WalkerY[0], f.WalkerX[1], f.WalkerY[1]}; }

bool AllZero(const Grid& grid, int32_t cols, int32_t rows)
{
    for (int32_t c = 0; c < cols; ++c)
        for (int32_t r = 0; r < rows; ++r)
            if (grid[c][r] != 0) return false;
    return true;
}

TEST(Line, EachClickReseedsAndPutsTheWalkersBack)
{
    Session s;
    s.host.Click(s.form->Button4);
    const FieldState& f = s.Fields();
    EXPECT_TRUE(s.form->Timer4.Enabled());
    EXPECT_EQ(Walkers(f), (std::vector<int32_t>{50, 38, 25, 19}));
    s.host.Advance(200);
    EXPECT_NE(Walkers(f), (std::vector<int32_t>{50, 38, 25, 19}));
    FieldState expected = f;
    RandomSource random = s.random;
    SeedFields(expected, random);

    s.host.Click(s.form->Button4);  // stops, reseeding on the way
    EXPECT_FALSE(s.form->Timer4.Enabled());
    EXPECT_EQ(Walkers(f), (std::vector<int32_t>{50, 38, 25, 19}));
    EXPECT_TRUE(SameCells(f.FieldA, expected.FieldA, 100, 76));
    EXPECT_TRUE(SameCells(f.FieldB, expected.FieldB, 100, 76));
}

// Ticks of the running program against the model: the decay, the starting
// heading drawn first and shared by both walkers, one draw per turn, the
// heading carried through the walk in single precision, the torus wrap and
// the clamp. Walks of 100,000 steps carry the heading to some -15,000 rad,
// where its single precision shows in the path after some 50,000 steps.
struct Length {
    int32_t steps;
    int ticks;
    friend std::ostream& operator<<(std::ostream& out, const Length& p) { return out << p.steps << " steps"; }
};

class LineTicks : public testing::TestWithParam<Length> {};

TEST_P(LineTicks, MatchTheRuleWrittenOut)
{
    const Length& p = GetParam();
    Session s;
    s.host.Type(s.form->eMaxLength, std::to_string(p.steps));
    s.host.Click(s.form->Button4);
    LineModel model{s.Fields(), s.random};
    const FieldState& f = s.Fields();
    for (int tick = 1; tick <= p.ticks; ++tick) {
        s.host.Advance(200);
        model.Tick(p.steps);
        ASSERT_TRUE(SameCells(f.FieldA, model.f.FieldA, 100, 76)) << "tick " << tick;
        ASSERT_TRUE(SameCells(f.FieldB, model.f.FieldB, 100, 76)) << "tick " << tick;
        ASSERT_EQ(Walkers(f), Walkers(model.f)) << "tick " << tick;
    }
    EXPECT_EQ(DrawsBetween(model.random, s.random), 0);
    EXPECT_TRUE(s.host.Reports().empty());
}

INSTANTIATE_TEST_SUITE_P(WalkLengths, LineTicks, testing::Values(Length{1, 20}, Length{50, 20}, Length{100000, 2}),
                         PrintedCaseName());

// One step of walker 0 from heading 0 in the middle of a 5 x 5 grid: it
// deposits on its cell, turns by t x 18 - 90 degrees, moves to the
// neighbour the new heading points at, and stops; the new cell gets its
// deposit only with the next step.
struct Turn {
    int t;
    int dx, dy;
    friend std::ostream& operator<<(std::ostream& out, const Turn& p)
    {
        return out << "turn to " << p.t * 18 - 90 << " degrees";
    }
};

class DirectedWalkTurn : public testing::TestWithParam<Turn> {};

TEST_P(DirectedWalkTurn, OneStepDepositsTurnsMovesAndStops)
{
    const Turn& p = GetParam();
    FieldState f = SmallState(5, 5);
    FillVelocity(f, 1);
    f.WalkerX[0] = 2;
    f.WalkerY[0] = 2;
    RandomSource random = SourceWhere([&](RandomSource& r) { return r.Next() % 10 == p.t; });
    const RandomSource before = random;
    DirectedWalk(f, random, 0, 1, 0.0f);
    EXPECT_EQ(f.WalkerX[0], 2 + p.dx);
    EXPECT_EQ(f.WalkerY[0], 2 + p.dy);
    FieldState expected = SmallState(5, 5);
    expected.FieldA[2][2] = 1;
    EXPECT_TRUE(SameCells(f.FieldA, expected.FieldA, 5, 5));
    EXPECT_EQ(DrawsBetween(before, random), 1);
}

INSTANTIATE_TEST_SUITE_P(FromHeadingZero, DirectedWalkTurn,
                         testing::Values(Turn{0, 0, -1}, Turn{1, 0, -1},               // up
                                         Turn{2, 1, -1}, Turn{3, 1, -1},               // up and right
                                         Turn{4, 1, 0}, Turn{5, 1, 0}, Turn{6, 1, 0},  // right
                                         Turn{7, 1, 1}, Turn{8, 1, 1},                 // down and right
                                         Turn{9, 0, 1}),                               // down
                         PrintedCaseName());

// Leaving one edge re-enters at the opposite one. A turn draw of 5 turns by
// 0 degrees, so the walker moves along the heading it is given.
struct Wrap {
    const char* name;
    int k;
    int32_t x, y;
    double heading;
    int32_t toX, toY;
    friend std::ostream& operator<<(std::ostream& out, const Wrap& p) { return out << p.name; }
};

class DirectedWalkWrap : public testing::TestWithParam<Wrap> {};

TEST_P(DirectedWalkWrap, AtEveryEdge)
{
    const Wrap& p = GetParam();
    FieldState f = SmallState(4, 3);
    FillVelocity(f, 1);
    f.WalkerX[p.k] = p.x;
    f.WalkerY[p.k] = p.y;
    RandomSource random = SourceWhere([](RandomSource& r) { return r.Next() % 10 == 5; });
    DirectedWalk(f, random, p.k, 1, static_cast<float>(p.heading));
    EXPECT_EQ(f.WalkerX[p.k], p.toX);
    EXPECT_EQ(f.WalkerY[p.k], p.toY);
    // Walker k's trail is in its own grid only.
    FieldState expected = SmallState(4, 3);
    (p.k == 0 ? expected.FieldA : expected.FieldB)[p.x][p.y] = 1;
    EXPECT_TRUE(SameCells(f.FieldA, expected.FieldA, 4, 3));
    EXPECT_TRUE(SameCells(f.FieldB, expected.FieldB, 4, 3));
}

INSTANTIATE_TEST_SUITE_P(Torus, DirectedWalkWrap,
                         testing::Values(Wrap{"right from the last column", 0, 3, 1, 0, 0, 1},
                                         Wrap{"left from column 0", 1, 0, 1, kPi, 3, 1},
                                         Wrap{"up from row 0", 0, 1, 0, -kPi / 2, 1, 2},
                                         Wrap{"down from the last row", 1, 1, 2, kPi / 2, 1, 0},
                                         Wrap{"down-right from the last corner", 0, 3, 2, kPi / 4, 0, 0},
                                         Wrap{"up-left from the first corner", 1, 0, 0, -3 * kPi / 4, 3, 2}),
                         PrintedCaseName());

// A deposit adds the velocity, then clamps the cell to [0, Ceiling]; the
// velocity itself never changes in this mode.
struct Clamp {
    int k;
    double value, velocity, valueAfter;
    friend std::ostream& operator<<(std::ostream& out, const Clamp& p)
    {
        return out << "walker " << p.k << ": " << p.value << (p.velocity > 0 ? " + 1" : " - 1");
    }
};

class DirectedWalkClamp : public testing::TestWithParam<Clamp> {};

TEST_P(DirectedWalkClamp, KeepsTheCellWithinZeroAndCeiling)
{
    const Clamp& p = GetParam();
    FieldState f = SmallState(3, 3);
    Grid& grid = p.k == 0 ? f.FieldA : f.FieldB;
    grid[1][1] = p.value;
    f.Velocity[1][1] = p.velocity;
    f.WalkerX[p.k] = 1;
    f.WalkerY[p.k] = 1;
    RandomSource random;
    DirectedWalk(f, random, p.k, 1, 0.0f);
    EXPECT_EQ(grid[1][1], p.valueAfter);
    EXPECT_EQ(f.Velocity[1][1], p.velocity);
}

INSTANTIATE_TEST_SUITE_P(Deposits, DirectedWalkClamp,
                         testing::Values(Clamp{0, 998.5, 1, 999.5}, Clamp{0, 999, 1, 1000},
                                         Clamp{1, 999.5, 1, 1000},  // past Ceiling: exactly Ceiling
                                         Clamp{0, 1000, 1, 1000}, Clamp{1, 2000, -1, 1000}, Clamp{0, 1000, -1, 999},
                                         Clamp{1, 0.25, 1, 1.25}, Clamp{0, 0.5, -1, 0},  // below 0: 0
                                         Clamp{1, 0, -1, 0}, Clamp{0, 1, -1, 0}),
                         PrintedCaseName());

TEST(DirectedWalk, NoStepsNoDepositAndNoDraw)
{
    for (int32_t steps : {0, -1, INT32_MIN}) {
        FieldState f = SmallState(3, 3);
        FillVelocity(f, 1);
        RandomSource random;
        DirectedWalk(f, random, 0, steps, 0.0f);
        EXPECT_TRUE(AllZero(f.FieldA, 3, 3)) << steps;
        EXPECT_EQ(f.WalkerX[0], 0) << steps;
        EXPECT_EQ(DrawsBetween(RandomSource(), random), 0) << steps;
    }
}

TEST(LineTick, BadTextEndsTheTickAfterTheDecayAndTheHeadingDraw)
{
    Session s;
    s.host.Click(s.form->Button4);
    s.host.Type(s.form->eMaxLength, "abc");
    FieldState expected = s.Fields();
    const RandomSource before = s.random;
    s.host.Advance(200);
    const FieldState& f = s.Fields();
    EXPECT_EQ(s.ReportTexts(), std::vector<std::string>{"'abc' is not a valid integer value."});
    EXPECT_EQ(DrawsBetween(before, s.random), 1);
    for (int32_t c = 0; c < 100; ++c)
        for (int32_t r = 0; r < 76; ++r) {
            expected.FieldA[c][r] /= 2;
            expected.FieldB[c][r] /= 2;
        }
    EXPECT_TRUE(SameCells(f.FieldA, expected.FieldA, 100, 76));
    EXPECT_TRUE(SameCells(f.FieldB, expected.FieldB, 100, 76));
    EXPECT_EQ(Walkers(f), (std::vector<int32_t>{50, 38, 25, 19}));
    EXPECT_EQ(s.form->Image1.Picture(), nullptr);  // no scan, no repaint
    EXPECT_TRUE(s.form->Timer4.Enabled());

    // The next tick, with a good text, goes on from the next draw.
    s.host.Type(s.form->eMaxLength, "50");
    LineModel model{f, s.random};
    s.host.Advance(200);
    model.Tick(50);
    EXPECT_TRUE(SameCells(f.FieldA, model.f.FieldA, 100, 76));
    EXPECT_TRUE(SameCells(f.FieldB, model.f.FieldB, 100, 76));
    EXPECT_EQ(s.host.Reports().size(), 1u);
}

// One tick of one step after a fresh seeding: FieldA peaks at 1 on walker
// 0's first cell, so each cell shows the stronger of its two values with
// intensity 255 x value, and walker 1's first cell holds a FieldB value
// above that maximum.
TEST(LineTick, PaintsTheStrongerTrailTiesRedAndSpillsRedAboveTheMaximum)
{
    Session s;
    s.host.Type(s.form->eMaxLength, "1");
    s.host.Click(s.form->Button4);
    s.host.Advance(200);
    const FieldState& f = s.Fields();
    ASSERT_EQ(f.MaxValue, 1.0);
    ASSERT_EQ(f.MinValue, 0.0);
    auto intensity = [](double v) { return static_cast<uint32_t>(255 * v); };
    auto shown = [&](int32_t c, int32_t r) { return s.Shown(c * 6 + 3, r * 6 + 3); };

    const double b = f.FieldB[25][19];  // a seeded tenth, halved, plus 1
    ASSERT_GT(intensity(b), 255u);
    uint32_t d = intensity(b);  // its colour number: red d & 0xFF, green d >> 8
    EXPECT_EQ(shown(25, 19), (d & 0xFF) << 16 | (d >> 8 & 0xFF) << 8 | (d >> 16 & 0xFF));

    struct Found {
        bool tie = false, green = false, red = false;
    } found;
    for (int32_t c = 1; c <= 98; ++c)
        for (int32_t r = 1; r <= 74; ++r) {
            double a = f.FieldA[c][r], v = f.FieldB[c][r];
            if (a == 0 || v == 0 || (c == 25 && r == 19)) continue;
            if (a == v && !found.tie) {
                found.tie = true;
                EXPECT_EQ(shown(c, r), intensity(v) << 16) << c << "," << r << ": a tie is red";
            } else if (a > v && !found.green) {
                found.green = true;
                EXPECT_EQ(shown(c, r), intensity(a) << 8) << c << "," << r;
            } else if (v > a && !found.red) {
                found.red = true;
                EXPECT_EQ(shown(c, r), intensity(v) << 16) << c << "," << r;
            }
        }
    EXPECT_TRUE(found.tie && found.green && found.red);
}

// With a walk length of 0 nothing is deposited and both grids keep halving
// until FieldA underflows to all zeros; every repaint from then on divides
// by a zero range at its first cell, (1, 1), which takes the red branch.
class ZeroWalkLength : public testing::Test {
protected:
    // Ticks "Line" until one reports; returns its number, or 0.
    int TicksUntilReport()
    {
        for (int tick = 1; tick <= 2000; ++tick) {
            s.host.Advance(200);
            if (!s.host.Reports().empty()) return tick;
        }
        return 0;
    }

    Session s;
};

TEST_F(ZeroWalkLength, FromAFreshSeedingTheRepaintFailsAtTick1075)
{
    s.host.Type(s.form->eMaxLength, "0");
    s.host.Click(s.form->Button4);
    EXPECT_EQ(TicksUntilReport(), 1075);
    const FieldState& f = s.Fields();
    EXPECT_TRUE(AllZero(f.FieldA, 100, 76));
    EXPECT_EQ(f.FieldB[1][1], 0.0);
    EXPECT_EQ(s.ReportTexts(), std::vector<std::string>{"Invalid floating point operation."});

    TBitmap frame = PictureArea(s.form->Image1, clBtnFace);
    s.host.Advance(200);  // fails again, painting nothing
    EXPECT_EQ(s.host.Reports().size(), 2u);
    TBitmap now = PictureArea(s.form->Image1, clBtnFace);
    for (int y = 0; y < frame.Height(); ++y)
        ASSERT_TRUE(std::equal(frame.Scanline(y), frame.Scanline(y) + frame.Width(), now.Scanline(y)));
    EXPECT_TRUE(s.form->Timer4.Enabled());

    s.host.Type(s.form->eMaxLength, "1");  // walker 0 deposits again
    s.host.Advance(200);
    EXPECT_EQ(s.host.Reports().size(), 2u);
    EXPECT_EQ(f.MaxValue, 1.0);
}

TEST_F(ZeroWalkLength, WithFieldBAtCellOneOneTheFirstRepaintDividesByZero)
{
    // Long walks until walker 1 has just left a trail of 1 or more on (1, 1).
    s.host.Type(s.form->eMaxLength, "5000");
    s.host.Click(s.form->Button4);
    const FieldState& f = s.Fields();
    for (int tick = 0; tick < 100 && f.FieldB[1][1] < 1; ++tick) s.host.Advance(200);
    ASSERT_GE(f.FieldB[1][1], 1.0);
    // "Start" gives FieldA hundredths below 1 and leaves FieldB alone; its
    // second click stops its timer again.
    s.host.Click(s.form->Button1);
    s.host.Click(s.form->Button1);
    s.host.Type(s.form->eMaxLength, "0");

    int failedAt = TicksUntilReport();
    EXPECT_GT(failedAt, 1000);
    EXPECT_LE(failedAt, 1075);
    EXPECT_TRUE(AllZero(f.FieldA, 100, 76));
    EXPECT_NE(f.FieldB[1][1], 0.0);
    EXPECT_EQ(s.ReportTexts(), std::vector<std::string>{"Floating point division by zero."});
}

// "Frac" clicked while "Line" runs reseeds the grids under it and leaves the
// walkers where they are; both then tick on the same grids. "Line" clicked
// while "Frac" runs reseeds too, puts the walkers back and stops only itself.
TEST(LineAndFrac, EachReseedsUnderTheOther)
{
    Session s;
    s.host.Click(s.form->Button4);  // Line ticks at 200, 400, ...
    s.host.Advance(205);
    const FieldState& f = s.Fields();
    const std::vector<int32_t> walkers = Walkers(f);
    LineModel model{f, s.random};
    SeedFields(model.f, model.random);

    s.host.Click(s.form->Button3);  // Frac ticks at 215, 225, ..., 395, 405
    EXPECT_TRUE(SameCells(f.FieldA, model.f.FieldA, 100, 76));
    EXPECT_TRUE(SameCells(f.FieldB, model.f.FieldB, 100, 76));
    EXPECT_EQ(Walkers(f), walkers);
    EXPECT_TRUE(s.form->Timer4.Enabled());

    s.host.Advance(200);
    for (int i = 0; i < 19; ++i) RandomWalk(model.f, model.random, 50, 38, 50);
    model.Tick(50);
    RandomWalk(model.f, model.random, 50, 38, 50);
    EXPECT_TRUE(SameCells(f.FieldA, model.f.FieldA, 100, 76));
    EXPECT_TRUE(SameCells(f.FieldB, model.f.FieldB, 100, 76));
    EXPECT_TRUE(SameCells(f.Velocity, model.f.Velocity, 100, 76));
    EXPECT_EQ(DrawsBetween(model.random, s.random), 0);

    s.host.Click(s.form->Button4);  // Line off, grids reseeded under Frac
    SeedFields(model.f, model.random);
    EXPECT_TRUE(SameCells(f.FieldA, model.f.FieldA, 100, 76));
    EXPECT_EQ(Walkers(f), (std::vector<int32_t>{50, 38, 25, 19}));
    EXPECT_FALSE(s.form->Timer4.Enabled());
    EXPECT_TRUE(s.form->Timer3.Enabled());
    s.host.Advance(200);
    for (int i = 0; i < 20; ++i) RandomWalk(model.f, model.random, 50, 38, 50);
    EXPECT_TRUE(SameCells(f.FieldA, model.f.FieldA, 100, 76));
    EXPECT_TRUE(s.host.Reports().empty());
}

}  // namespace
