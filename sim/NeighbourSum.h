// The neighbour-sum rule behind "Start".
#pragma once

#include "app/FieldState.h"
#include "sim/RandomSource.h"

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

// The rule for cell (c, r), whose neighbour columns are left and right.
void StepCell(FieldState& state, int32_t c, int32_t r, int32_t left, int32_t right, bool flow);
