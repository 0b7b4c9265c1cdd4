// The neighbour-sum rule behind "Start".
#pragma once

#include "app/FieldState.h"
#include "sim/RandomSource.h"

// FieldA gets random hundredths (one draw per cell), every velocity +1.
void RandomizeField(FieldState& state, RandomSource& random);

// One in-place step: each cell takes a quarter of the signed sum of its four
// diagonal neighbours plus Bias, as its new value (flow on) or added to its
// old one (flow off). A neighbour's velocity reverses whenever the running
// sum, just after its term, leaves the band from 0 to Ceiling.
void NeighbourStep(FieldState& state, bool flow);
