// The two walkers behind "Line": walker 0 leaves its trail in FieldA, walker
// 1 in FieldB; both wrap around the grid's edges.
#pragma once

#include "app/FieldState.h"
#include "sim/RandomSource.h"

// Halves both value grids.
void Decay(FieldState& state);

// One of the ten angles 0, 0.2 pi, ..., 1.8 pi, in single precision.
float StartingHeading(RandomSource& random);

// The neighbour a heading points at: dx is the sign of its cosine where that
// is at least a half in size, else 0; dy the same of its sine, both taken in
// long double.
struct HeadingMove {
    int32_t dx, dy;
};
HeadingMove MoveByRule(float heading);

// The heading after a turn of draw t (0 to 9): t * pi * 0.1 + (heading -
// pi / 2) with extended intermediates, rounded to single.
float TurnByRule(uint32_t t, float heading);

// Walker k's walk of `steps` steps from its current cell: deposit its
// velocity, clamp the cell to [0, Ceiling], turn by a random angle from
// -0.5 pi to +0.4 pi, move to the neighbour the heading points at.
void DirectedWalk(FieldState& state, RandomSource& random, int k, int32_t steps, float heading);
