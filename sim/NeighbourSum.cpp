#include "sim/NeighbourSum.h"

#include "app/Unit1.h"
#include "toolkit/FloatMath.h"
#include "view/Display.h"

void RandomizeField(FieldState& state, RandomSource& random)
{
    for (int32_t c = 0; c < state.Cols; ++c) {
        for (int32_t r = 0; r < state.Rows; ++r) {
            state.FieldA[c][r] = (random.Next() % 100) / 100.0;
            state.Velocity[c][r] = 1.0;
        }
    }
}

void NeighbourStep(FieldState& state, bool flow)
{
    const int32_t cols = state.Cols, rows = state.Rows;
    // The grid is a torus: -1 is the last index and the count is 0.
    auto wrap = [](int32_t i, int32_t count) { return i < 0 ? count - 1 : i == count ? 0 : i; };
    for (int32_t c = 0; c < cols; ++c) {
        for (int32_t r = 0; r < rows; ++r) {
            double sum = 0;
            for (int32_t dc : {-1, +1}) {
                for (int32_t dr : {-1, +1}) {
                    int32_t n = wrap(c + dc, cols), m = wrap(r + dr, rows);
                    sum = StoreDouble(sum + Extended(state.Velocity[n][m]) * state.FieldA[n][m]);
                    if (sum > state.Ceiling || sum < 0) state.Velocity[n][m] = -state.Velocity[n][m];
                }
            }
            Extended amount = Extended(sum) * 0.25 + state.Bias;
            state.FieldA[c][r] = StoreDouble(flow ? amount : state.FieldA[c][r] + amount);
        }
    }
}

void TForm1::Button1Click(TObject*)
{
    RandomizeField(State(), Random);
    Timer1.SetEnabled(!Timer1.Enabled());
}

void TForm1::Timer1Timer(TObject*)
{
    NeighbourStep(State(), CBFlow.Checked());
    ScanAndStoreRange();
    PaintField(State(), Image1.Canvas());
}

void TForm1::Button2Click(TObject*) { Timer2.SetEnabled(!Timer2.Enabled()); }

void TForm1::Timer2Timer(TObject*)
{
    CBFlow.SetChecked(!CBFlow.Checked());
    Timer2.SetInterval(CBFlow.Checked() ? 30000 : 900);
}
