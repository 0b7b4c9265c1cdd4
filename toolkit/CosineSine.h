// What the program asks of a float angle's cosine and sine, without either:
// for each, +1 or -1 when it is at least a half in magnitude (its sign),
// else 0 (NaN for an infinite or NaN angle, so 0 too).
#pragma once

#include <cstdint>

struct HalfSteps {
    int32_t cosine, sine;
};

HalfSteps HalfStepsOf(float angle);

// Each component's step in the twelve sectors of 30 degrees, counterclockwise
// from 0: every place where a component reaches a half or changes sign is a
// sector boundary.
inline constexpr HalfSteps kSectorSteps[12] = {{1, 0},  {1, 1},   {0, 1},  {0, 1},  {-1, 1}, {-1, 0},
                                               {-1, 0}, {-1, -1}, {0, -1}, {0, -1}, {1, -1}, {1, 0}};
