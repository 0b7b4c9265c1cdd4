#include "sim/LineWalkers.h"

#include <cmath>
#include <numbers>

#include "app/Unit1.h"
#include "toolkit/FloatMath.h"
#include "view/Display.h"

namespace {

constexpr Extended kPi = std::numbers::pi_v<Extended>;

// -1, 0 or +1: the heading's component counts once it is at least a half.
int32_t StepAlong(Extended component)
{
    int32_t step = std::fabs(component) >= 0.5L ? 1 : 0;
    return component < 0 ? -step : step;
}

// Torus wrap of a coordinate that moved by at most one cell.
int32_t Wrap(int32_t i, int32_t count)
{
    if (i < 0) i += count;
    return i % count;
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

float StartingHeading(RandomSource& random) { return StoreSingle((random.Next() % 10) * 2 * kPi * 0.1L); }

void DirectedWalk(FieldState& state, RandomSource& random, int k, int32_t steps, float heading)
{
    Grid& grid = k == 0 ? state.FieldA : state.FieldB;
    int32_t& x = state.WalkerX[k];
    int32_t& y = state.WalkerY[k];
    while (steps > 0 && x >= 0 && x < state.Cols && y >= 0 && y < state.Rows) {
        double& cell = grid[x][y];
        cell = StoreDouble(Extended(state.Velocity[x][y]) + cell);
        if (cell < 0) cell = 0;
        if (cell >= state.Ceiling) cell = state.Ceiling;

        heading = StoreSingle((random.Next() % 10) * kPi * 0.1L + (Extended(heading) - kPi / 2));

        x = Wrap(x + StepAlong(std::cos(Extended(heading))), state.Cols);
        y = Wrap(y + StepAlong(std::sin(Extended(heading))), state.Rows);
        --steps;
    }
}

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
