// The neighbour step in doubles, two cells of a column at once.
#pragma once

#include "app/FieldState.h"

// Steps the whole grid as NeighbourStepByRule does, bit for bit, leaving
// the cells doubles cannot give exactly to StepCell. Returns false, having
// written nothing, where the grid does not suit it (fewer than 3 columns
// or 4 rows, or a velocity other than +1 or -1).
bool StepNeighbourPairs(FieldState& state, bool flow);
