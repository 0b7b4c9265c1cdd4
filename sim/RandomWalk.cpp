#include "sim/RandomWalk.h"

#include "app/Unit1.h"
#include "toolkit/FloatMath.h"
#include "view/Display.h"

void RandomWalk(FieldState& state, RandomSource& random, int32_t c, int32_t r, int32_t steps)
{
    while (steps > 0 && c >= 0 && c < state.Cols && r >= 0 && r < state.Rows) {
        double& cell = state.FieldA[c][r];
        cell = StoreDouble(Extended(state.Velocity[c][r]) + cell);
        if (cell < 0 || cell >= state.Ceiling) state.Velocity[c][r] = -state.Velocity[c][r];
        c += random.Next() % 3 - 1;
        r += random.Next() % 3 - 1;
        --steps;
    }
}

void TForm1::Button3Click(TObject*)
{
    SeedFields(State(), Random);
    Timer3.SetEnabled(!Timer3.Enabled());
}

void TForm1::Timer3Timer(TObject*)
{
    FracStep();
    ScanAndStoreRange();
    PaintField(State(), Image1.Canvas());
}

void TForm1::FracStep()
{
    int32_t steps = StrToInt(eMaxLength.Text());
    RandomWalk(State(), Random, Cols / 2, Rows / 2, steps);
}
