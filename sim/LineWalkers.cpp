// "Line": two walkers that turn by random angles and leave their trails.
#include "sim/LineWalkers.h"

#include <cmath>
#include <numbers>

#include "app/Unit1.h"
#include "sim/kernels/DepositSum.h"
#include "sim/kernels/HeadingTurn.h"
#include "sim/kernels/SectorMove.h"
#include "toolkit/CosineSine.h"
#include "toolkit/FloatMath.h"
#include "view/Display.h"

void TForm1::Button4Click(TObject*)
{
    SeedFields(State(), Random);
    WalkerX[0] = Cols / 2;
    WalkerY[0] = Rows / 2;
    WalkerX[1] = Cols / 4;
    WalkerY[1] = Rows / 4;
    Timer4.SetEnabled(!Timer4.Enabled());
}

void TForm1::Timer4Timer(TObject*)
{
    Decay(State());
    LineStep();
    ScanAndStoreRange();
    PaintFields(State(), Image1.Canvas());
}

void TForm1::LineStep()
{
    float heading = StartingHeading(Random);
    DirectedWalk(State(), Random, 0, StrToInt(eMaxLength.Text()), heading);
    DirectedWalk(State(), Random, 1, StrToInt(eMaxLength.Text()), heading);
}

namespace {

constexpr Extended kPi = std::numbers::pi_v<Extended>;

// -1, 0 or +1: the heading's component counts once it is at least a half.
[[maybe_unused]] int32_t StepAlong(Extended component)
{
    using std::fabs;
    int32_t step = fabs(component) >= 0.5 ? 1 : 0;
    return component < 0 ? -step : step;
}

// Torus wrap of a coordinate that moved by at most one cell from [0, count).
int32_t WrapStep(int32_t i, int32_t count)
{
    if (i < 0) return i + count;
    return i == count ? 0 : i;
}

// Adds the velocity to a walker's cell and clamps it to [0, ceiling].
void Deposit(double& cell, double velocity, double ceiling)
{
    double sum = DepositSum(velocity, cell);
    if (sum < 0) sum = 0;
    if (sum >= ceiling) sum = ceiling;
    cell = sum;
}

}  // namespace

void Decay(FieldState& state)
{
    for (int32_t c = 0; c < state.Cols; ++c) {
        for (int32_t r = 0; r < state.Rows; ++r) {
            state.FieldA[c][r] = state.FieldA[c][r] * 0.5;
            state.FieldB[c][r] = state.FieldB[c][r] * 0.5;
        }
    }
}

float StartingHeading(RandomSource& random) { return StoreSingle((random.Next() % 10) * 2 * kPi * kOneTenth); }

// The rules are the kernels' rare way out: kept out of line, so that their
// extended arithmetic stays out of the walk's loop.
[[gnu::noinline]] float TurnByRule(uint32_t t, float heading)
{
    return StoreSingle(t * kPi * kOneTenth + (Extended(heading) - kPi / 2));
}

// Where the arithmetic is our own, or the C library is not glibc (MinGW-w64's
// long double cosine and sine reduce angles past 2^54 inexactly, and their
// steps there are not glibc's), the cosine's and sine's steps come from the
// heading's exact sector (toolkit/CosineSine.h), checked against glibc's x87
// cosine and sine for every float.
[[gnu::noinline]] HeadingMove MoveByRule(float heading)
{
#if VERDIGRIS_EXTENDED_IS_SOFT || !defined(__GLIBC__)
    const HalfSteps steps = HalfStepsOf(heading);
    return {steps.cosine, steps.sine};
#else
    return {StepAlong(std::cos(Extended(heading))), StepAlong(std::sin(Extended(heading)))};
#endif
}

// The heading's turns depend on the draws alone, and the deposits on the
// moves alone, so the turns run a few steps ahead of the deposits: the
// turn's chain of operations then overlaps the moves and deposits
// instead of waiting for them. Started on the grid, a walker stays on it
// (the grid is a torus), so the walk makes all its steps and all its draws;
// only a deposit that overflows (a velocity far from +1 or -1) stops it
// early, and then the draws are made again up to that step.
void DirectedWalk(FieldState& state, RandomSource& random, int k, int32_t steps, float heading)
{
    // Both grids hold their columns one after another, so a cell's value and
    // velocity share one index.
    double* const cells = (k == 0 ? state.FieldA : state.FieldB)[0];
    const double* const velocities = state.Velocity[0];
    const int32_t cols = state.Cols, rows = state.Rows;
    const double ceiling = state.Ceiling;
    int32_t& walkerX = state.WalkerX[k];
    int32_t& walkerY = state.WalkerY[k];
    int32_t x = walkerX, y = walkerY;
    if (steps <= 0 || x < 0 || x >= cols || y < 0 || y >= rows) return;

    constexpr int32_t kAhead = 16;  // a power of two
    HeadingMove ahead[kAhead];
    RandomSource draws = random;  // a local copy stays in a register
    int32_t turned = 0;
    for (; turned < steps && turned < kAhead; ++turned) {
        heading = Turn(draws.Next() % 10, heading);
        ahead[turned] = SectorMove(heading);
    }
    int32_t step = 0;
    try {
        for (; step < steps; ++step) {
            const int32_t at = x * rows + y;
            Deposit(cells[at], velocities[at], ceiling);
            HeadingMove move = ahead[step & (kAhead - 1)];
            if (turned < steps) {  // refills the slot just read
                heading = Turn(draws.Next() % 10, heading);
                ahead[turned & (kAhead - 1)] = SectorMove(heading);
                ++turned;
            }
            x = WrapStep(x + move.dx, cols);
            y = WrapStep(y + move.dy, rows);
        }
    } catch (...) {
        walkerX = x, walkerY = y;
        for (int32_t i = 0; i < step; ++i) random.Next();
        throw;
    }
    random = draws;
    walkerX = x, walkerY = y;
}
