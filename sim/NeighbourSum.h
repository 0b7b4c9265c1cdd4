// The neighbour-sum rule behind "Start".
#pragma once

#include "app/FieldState.h"
#include "sim/RandomSource.h"
#include "toolkit/FloatMath.h"

// FieldA gets random hundredths (one draw per cell), every velocity +1.
void RandomizeField(FieldState& state, RandomSource& random);

// One in-place step: each cell takes a quarter of the signed sum of its four
// diagonal neighbours plus Bias, as its new value (flow on) or added to its
// old one (flow off). A neighbour's velocity reverses whenever the running
// sum, just after its term, leaves the band from 0 to Ceiling. Cells go
// column by column, each column top to bottom, and an overflow stops the
// step at its cell.
void NeighbourStep(FieldState& state, bool flow);

// The same step by the rule alone, cell by cell in extended precision: the
// contract the fast step keeps, and its fallback.
void NeighbourStepByRule(FieldState& state, bool flow);

// The rule for cell (c, r), whose neighbour columns are left and right, as
// it reads: a running sum of the four diagonal neighbours (left column
// first, the row above first), each term stored as a double; a neighbour
// whose term takes the sum out of [0, Ceiling] reverses; then a quarter of
// the sum plus Bias. Inline, because the fast step falls back on it at the
// wrapping rows often enough (with the flow off) that a call there cost
// about a tenth of the step.
inline void StepCell(FieldState& state, int32_t c, int32_t r, int32_t left, int32_t right, bool flow)
{
    const int32_t rows = state.Rows;
    const int32_t up = r == 0 ? rows - 1 : r - 1, down = r == rows - 1 ? 0 : r + 1;
    double sum = 0;
    for (int32_t n : {left, right}) {
        for (int32_t m : {up, down}) {
            sum = StoreDouble(sum + Extended(state.Velocity[n][m]) * state.FieldA[n][m]);
            if (sum > state.Ceiling || sum < 0) state.Velocity[n][m] = -state.Velocity[n][m];
        }
    }
    Extended amount = Extended(sum) * 0.25 + state.Bias;
    state.FieldA[c][r] = StoreDouble(flow ? amount : state.FieldA[c][r] + amount);
}
