/*
 * Fills the value grids in column order, which fixes the cell each random draw lands in.
 */
#include "app/FieldState.h"

#include "sim/RandomSource.h"

void SeedFields(FieldState& state, RandomSource& random)
{
    for (int32_t c = 0; c < state.Cols; ++c) {
        for (int32_t r = 0; r < state.Rows; ++r) {
            state.FieldA[c][r] = (random.Next() % 10) / 10.0;
            state.FieldB[c][r] = (random.Next() % 10) / 10.0;
            state.Velocity[c][r] = 1.0;
        }
    }
    // Zeroed after the loop, so the centre still uses up its two draws.
    state.FieldA[state.Cols / 2][state.Rows / 2] = 0;
    state.FieldB[state.Cols / 2][state.Rows / 2] = 0;
}
