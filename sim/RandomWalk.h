// The random walk behind "Frac".
#pragma once

#include "app/FieldState.h"
#include "sim/RandomSource.h"

// One walk from cell (c, r) of at most `steps` steps. Each visited cell gains
// its velocity; a cell that falls below 0 or reaches Ceiling reverses its
// velocity. The walk ends when it steps off the grid.
void RandomWalk(FieldState& state, RandomSource& random, int32_t c, int32_t r, int32_t steps);
