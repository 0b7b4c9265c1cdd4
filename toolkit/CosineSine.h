// What the program asks of a float angle's cosine and sine, without either:
// for each, +1 or -1 when it is at least a half in magnitude (its sign),
// else 0 (NaN for an infinite or NaN angle, so 0 too).
#pragma once

#include <cstdint>

struct HalfSteps {
    int32_t cosine, sine;
};

HalfSteps HalfStepsOf(float angle);
