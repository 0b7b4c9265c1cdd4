// "Start" and "Flow toggle": the neighbour-sum mode and its flow schedule.
#include "sim/NeighbourSum.h"

#include "app/Unit1.h"
#include "sim/kernels/NeighbourPairs.h"
#include "view/Display.h"

void TForm1::Button1Click(TObject*)
{
    // The field is drawn anew on each click, including the one that switches the timer off.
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
    // Chosen after the flip: the flow stays on for an interval of 30000 and off for one of 900.
    Timer2.SetInterval(CBFlow.Checked() ? 30000 : 900);
}

void RandomizeField(FieldState& state, RandomSource& random)
{
    for (int32_t c = 0; c < state.Cols; ++c) {
        for (int32_t r = 0; r < state.Rows; ++r) {
            // Hundredths from 0 to 0.99: a draw of 137 leaves 37 and gives 0.37. Each cell takes
            // one draw, column by column, so changing the loop order would change the field.
            state.FieldA[c][r] = (random.Next() % 100) / 100.0;
            state.Velocity[c][r] = 1.0;
        }
    }
}

void NeighbourStepByRule(FieldState& state, bool flow)
{
    const int32_t cols = state.Cols;
    for (int32_t c = 0; c < cols; ++c) {
        // The grid is a torus: column -1 is the last and column Cols is 0.
        const int32_t left = c == 0 ? cols - 1 : c - 1, right = c == cols - 1 ? 0 : c + 1;
        for (int32_t r = 0; r < state.Rows; ++r) StepCell(state, c, r, left, right, flow);
    }
}

void NeighbourStep(FieldState& state, bool flow)
{
    // The rule steps the whole field itself, so a false result must mean that nothing has been
    // stepped yet.
    if (!StepNeighbourPairs(state, flow)) NeighbourStepByRule(state, flow);
}
