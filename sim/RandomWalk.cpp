// "Frac": a random walk from the centre that leaves its trail in FieldA.
#include "sim/RandomWalk.h"

#include "app/Unit1.h"
#include "sim/kernels/DepositSum.h"
#include "toolkit/FloatMath.h"
#include "view/Display.h"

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

void RandomWalk(FieldState& state, RandomSource& random, int32_t c, int32_t r, int32_t steps)
{
    const int32_t cols = state.Cols, rows = state.Rows;
    const double ceiling = state.Ceiling;
    // A local copy of the source stays in a register; it goes back however
    // the walk ends.
    RandomSource draws = random;
    struct WriteBack {
        RandomSource &from, &to;
        ~WriteBack() { to = from; }
    } writeBack{draws, random};
    while (steps > 0 && c >= 0 && c < cols && r >= 0 && r < rows) {
        double& cell = state.FieldA[c][r];
        double& velocity = state.Velocity[c][r];
        cell = DepositSum(velocity, cell);
        if (cell < 0 || cell >= ceiling) velocity = -velocity;
        c += draws.Next() % 3 - 1;
        r += draws.Next() % 3 - 1;
        --steps;
    }
}
