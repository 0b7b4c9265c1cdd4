// The random-walk mode ("Frac").
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Session.h"
#include "sim/NeighbourSum.h"
#include "sim/RandomWalk.h"
#include "support/CaseName.h"
#include "toolkit/FloatMath.h"

namespace {

using Cell = std::pair<int32_t, int32_t>;

// The cells a walk visits, read straight from the draws: two per visit,
// column move first, each (draw % 3) - 1; it ends after `steps` visits or
// as soon as a move leaves the grid.
std::vector<Cell> PathFromDraws(RandomSource random, int32_t cols, int32_t rows, Cell start, int32_t steps)
{
    std::vector<Cell> path;
    auto [c, r] = start;
    for (; steps > 0 && c >= 0 && c < cols && r >= 0 && r < rows; --steps) {
        path.push_back({c, r});
        c += random.Next() % 3 - 1;
        r += random.Next() % 3 - 1;
    }
    return path;
}

// What those visits do to the grids: each adds the cell's velocity, and a
// value below 0 or at Ceiling or above reverses it.
void Visit(FieldState& f, const std::vector<Cell>& path)
{
    for (auto [c, r] : path) {
        f.FieldA[c][r] = StoreDouble(Extended(f.Velocity[c][r]) + f.FieldA[c][r]);
        if (f.FieldA[c][r] < 0 || f.FieldA[c][r] >= f.Ceiling) f.Velocity[c][r] = -f.Velocity[c][r];
    }
}

void FillVelocity(FieldState& f, double velocity)
{
    for (int32_t c = 0; c < f.Cols; ++c)
        for (int32_t r = 0; r < f.Rows; ++r) f.Velocity[c][r] = velocity;
}

TEST(Frac, EachClickReseedsAndTogglesTheTimer)
{
    Session s;
    s.host.Click(s.form->Button3);
    EXPECT_TRUE(s.form->Timer3.Enabled());
    RandomSource afterFirstSeeding = s.random;
    s.host.Advance(30);  // three ticks of 10 ms
    EXPECT_NE(s.Fields().FieldA[50][38], 0.0);

    s.host.Click(s.form->Button3);
    EXPECT_FALSE(s.form->Timer3.Enabled());
    EXPECT_EQ(s.Fields().FieldA[50][38], 0.0);  // the seeding zeroes the centre again
    EXPECT_EQ(s.Fields().Velocity[50][38], 1.0);
    RandomSource stopped = s.random;
    s.host.Advance(100);
    EXPECT_EQ(DrawsBetween(stopped, s.random), 0);  // no tick once stopped
    // Three walks of 50 made two draws per visit, then 2 x 7600 for the seeding.
    int walkDraws = DrawsBetween(afterFirstSeeding, stopped) - 2 * 100 * 76;
    EXPECT_EQ(walkDraws, 3 * 2 * 50);
}

// "Frac" on a fresh program with the walk length typed first, then one tick.
struct WalkLength {
    const char* text;
    int32_t steps;       // what the text converts to
    const char* report;  // or the report the tick gives instead
    friend std::ostream& operator<<(std::ostream& out, const WalkLength& p) { return out << '"' << p.text << '"'; }
};

class FracTick : public testing::TestWithParam<WalkLength> {};

TEST_P(FracTick, WalksOnceFromTheCentreWithTheTextReadAtTheTick)
{
    const WalkLength& p = GetParam();
    Session s;
    s.host.Click(s.form->Button3);
    s.host.Type(s.form->eMaxLength, p.text);  // read at the tick, not at the click
    const FieldState seeded = s.Fields();
    const RandomSource before = s.random;
    s.host.Advance(10);
    const FieldState& f = s.Fields();
    EXPECT_TRUE(s.form->Timer3.Enabled());

    if (*p.report) {
        EXPECT_EQ(s.ReportTexts(), std::vector<std::string>{p.report});
        EXPECT_EQ(DrawsBetween(before, s.random), 0);
        EXPECT_TRUE(SameCells(f.FieldA, seeded.FieldA, 100, 76));
        EXPECT_EQ(s.form->Image1.Picture(), nullptr);  // no repaint
        return;
    }
    std::vector<Cell> path = PathFromDraws(before, 100, 76, {50, 38}, p.steps);
    // From the centre the walk needs 39 moves to leave the grid.
    if (p.steps <= 38) {
        EXPECT_EQ(path.size(), static_cast<size_t>(std::max(p.steps, 0)));
    }
    FieldState expected = seeded;
    Visit(expected, path);
    EXPECT_TRUE(SameCells(f.FieldA, expected.FieldA, 100, 76));
    EXPECT_TRUE(SameCells(f.Velocity, expected.Velocity, 100, 76));
    EXPECT_TRUE(SameCells(f.FieldB, seeded.FieldB, 100, 76));
    EXPECT_EQ(DrawsBetween(before, s.random), static_cast<int>(2 * path.size()));  // both, after every visit
    EXPECT_TRUE(s.host.Reports().empty());
    EXPECT_NE(s.form->Image1.Picture(), nullptr);  // even a walk of 0 steps rescans and repaints
}

INSTANTIATE_TEST_SUITE_P(Texts, FracTick,
                         testing::Values(WalkLength{"50", 50, ""}, WalkLength{"1", 1, ""},  // only the centre
                                         WalkLength{" 12", 12, ""}, WalkLength{"$1F", 31, ""}, WalkLength{"0", 0, ""},
                                         WalkLength{"-3", -3, ""},
                                         WalkLength{"abc", 0, "'abc' is not a valid integer value."},
                                         WalkLength{"12 ", 0, "'12 ' is not a valid integer value."},
                                         WalkLength{"", 0, "'' is not a valid integer value."}),
                         PrintedCaseName());

TEST(FracTick, HugeWalkLengthEndsWhenTheWalkLeavesTheGrid)
{
    Session s;
    s.host.Type(s.form->eMaxLength, "2147483647");
    s.host.Click(s.form->Button3);
    const FieldState seeded = s.Fields();
    const RandomSource before = s.random;
    s.host.Advance(10);
    std::vector<Cell> path = PathFromDraws(before, 100, 76, {50, 38}, INT32_MAX);
    ASSERT_LT(path.size(), 100000u);  // the reconstructed walk stepped off the grid
    FieldState expected = seeded;
    Visit(expected, path);
    EXPECT_TRUE(SameCells(s.Fields().FieldA, expected.FieldA, 100, 76));
    EXPECT_EQ(DrawsBetween(before, s.random), static_cast<int>(2 * path.size()));
    EXPECT_TRUE(s.host.Reports().empty());
}

TEST(FracTick, BadTextIsRetriedAtTheNextTick)
{
    Session s;
    s.host.Type(s.form->eMaxLength, "x");
    s.host.Click(s.form->Button3);
    s.host.Advance(20);
    EXPECT_EQ(s.ReportTexts(),
              (std::vector<std::string>{"'x' is not a valid integer value.", "'x' is not a valid integer value."}));
    s.host.Type(s.form->eMaxLength, "5");
    RandomSource before = s.random;
    s.host.Advance(10);
    EXPECT_EQ(s.host.Reports().size(), 2u);
    EXPECT_EQ(DrawsBetween(before, s.random), 10);
}

// The rule on a small grid with draws picked from the random sequence.
TEST(RandomWalk, MovesTheColumnWithTheFirstDrawAndTheRowWithTheSecond)
{
    FieldState f = SmallState(4, 4);
    FillVelocity(f, 1);
    // First visit's draws: column +1, row 0.
    RandomSource random = SourceWhere([](RandomSource& r) { return r.Next() % 3 == 2 && r.Next() % 3 == 1; });
    RandomWalk(f, random, 1, 1, 2);
    EXPECT_EQ(f.FieldA[1][1], 1);
    EXPECT_EQ(f.FieldA[2][1], 1);
    EXPECT_EQ(f.FieldA[1][2], 0);
}

// A walk from a border cell whose first move points off the grid deposits
// once, still makes both draws, and ends: it does not re-enter at the
// opposite edge.
struct Edge {
    const char* name;
    Cell start;
    int dc, dr;
    friend std::ostream& operator<<(std::ostream& out, const Edge& p) { return out << p.name; }
};

class RandomWalkAtTheEdge : public testing::TestWithParam<Edge> {};

TEST_P(RandomWalkAtTheEdge, EndsOnLeavingTheGrid)
{
    const Edge& p = GetParam();
    FieldState f = SmallState(3, 3);
    FillVelocity(f, 1);
    RandomSource random =
        SourceWhere([&](RandomSource& r) { return r.Next() % 3 - 1 == p.dc && r.Next() % 3 - 1 == p.dr; });
    const RandomSource before = random;
    RandomWalk(f, random, p.start.first, p.start.second, 100);
    FieldState expected = SmallState(3, 3);
    expected.FieldA[p.start.first][p.start.second] = 1;
    EXPECT_TRUE(SameCells(f.FieldA, expected.FieldA, 3, 3));
    EXPECT_EQ(DrawsBetween(before, random), 2);
}

INSTANTIATE_TEST_SUITE_P(Borders, RandomWalkAtTheEdge,
                         testing::Values(Edge{"column 0 moving left", {0, 1}, -1, 0},
                                         Edge{"last column moving right", {2, 1}, +1, 0},
                                         Edge{"row 0 moving up", {1, 0}, 0, -1},
                                         Edge{"last row moving down", {1, 2}, 0, +1},
                                         Edge{"corner moving out diagonally", {0, 0}, -1, -1}),
                         PrintedCaseName());

// One visit to a cell: the value gains its velocity and is never clamped;
// the velocity reverses when the new value is below 0 or at Ceiling or above.
struct Deposit {
    double value, velocity;
    double valueAfter, velocityAfter;
    friend std::ostream& operator<<(std::ostream& out, const Deposit& p)
    {
        return out << p.value << (p.velocity > 0 ? " + 1" : " - 1");
    }
};

class RandomWalkDeposit : public testing::TestWithParam<Deposit> {};

TEST_P(RandomWalkDeposit, ReversesBelowZeroOrAtCeiling)
{
    const Deposit& p = GetParam();
    FieldState f = SmallState(3, 3);
    f.FieldA[1][1] = p.value;
    f.Velocity[1][1] = p.velocity;
    RandomSource random;
    RandomWalk(f, random, 1, 1, 1);
    EXPECT_EQ(f.FieldA[1][1], p.valueAfter);
    EXPECT_EQ(f.Velocity[1][1], p.velocityAfter);
}

INSTANTIATE_TEST_SUITE_P(Visits, RandomWalkDeposit,
                         testing::Values(Deposit{998, 1, 999, 1},        // just below Ceiling
                                         Deposit{999, 1, 1000, -1},      // exactly Ceiling reverses
                                         Deposit{999.5, 1, 1000.5, -1},  // above Ceiling: kept, not clamped
                                         Deposit{1000, -1, 999, -1},     // on the way down
                                         Deposit{1, -1, 0, -1},          // exactly 0 does not reverse
                                         Deposit{0.5, -1, -0.5, 1},      // below 0 reverses, not clamped
                                         Deposit{-1, 1, 0, 1}),
                         PrintedCaseName());

TEST(RandomWalk, NoStepsNoVisitAndNoDraw)
{
    for (int32_t steps : {0, -1, INT32_MIN}) {
        FieldState f = SmallState(3, 3);
        FillVelocity(f, 1);
        RandomSource random;
        RandomWalk(f, random, 1, 1, steps);
        EXPECT_EQ(f.FieldA[1][1], 0) << steps;
        EXPECT_EQ(DrawsBetween(RandomSource(), random), 0) << steps;
    }
}

// "Frac" and "Start" both running, their 10 ms ticks interleaving on the
// same grids, checked against the two rules applied in the same order.
TEST(FracWithStart, TicksInterleaveOnTheSameGrids)
{
    Session s;
    s.host.Click(s.form->Button3);  // Frac: seeds, ticks at 10, 20, ...
    s.host.Advance(5);
    s.host.Click(s.form->Button1);  // Start: new FieldA and velocities, ticks at 15, 25, ...
    FieldState model = s.Fields();
    RandomSource random = s.random;
    s.host.Advance(50);
    for (int i = 0; i < 5; ++i) {
        RandomWalk(model, random, 50, 38, 50);
        NeighbourStep(model, false);
    }
    const FieldState& f = s.Fields();
    EXPECT_TRUE(SameCells(f.FieldA, model.FieldA, 100, 76));
    EXPECT_TRUE(SameCells(f.Velocity, model.Velocity, 100, 76));
    EXPECT_EQ(DrawsBetween(random, s.random), 0);
    EXPECT_TRUE(s.host.Reports().empty());
    EXPECT_TRUE(s.form->Timer1.Enabled());
    EXPECT_TRUE(s.form->Timer3.Enabled());
}

}  // namespace
