// The heading's turn in doubles, where that provably gives the float the
// extended rule (TurnByRule) gives.
//
// With A = the extended t * pi * 0.1, P = the extended pi / 2 and a, p
// their doubles, the double result D = a + (h - p) and the extended
// E = A + (h - P) each round a sum a few units away: |D - E| stays below
// 2^-52 * (|h| + 7). Rounding to single is monotonic, so when D less and
// D plus a slack of 2^-48 * (|h| + 8), more than 16 times that bound, round
// to the same float, E does too.
// Otherwise (D near a rounding boundary, or a near cancellation to about
// 0, where floats are dense) the extended rule decides.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

#include "sim/LineWalkers.h"
#include "toolkit/FloatMath.h"

// The turn's constants as doubles: its first term t * pi * 0.1 for the ten
// draws, worked out with the same operations and precision as the rule,
// and pi / 2.
struct TurnConstants {
    TurnConstants()
    {
        constexpr Extended kPi = std::numbers::pi_v<Extended>;
        for (int t = 0; t < 10; ++t) high[t] = static_cast<double>(t * kPi * kOneTenth);
        halfPiHigh = static_cast<double>(kPi / 2);
    }

    double high[10], halfPiHigh;
};
const TurnConstants kTurns;

[[gnu::always_inline]] inline float Turn(uint32_t t, float heading)
{
    const double h = heading;
    const double turned = kTurns.high[t] + (h - kTurns.halfPiHigh);
    const double slack = (std::fabs(h) + 8) * 0x1p-48;
    const float below = static_cast<float>(turned - slack), above = static_cast<float>(turned + slack);
    if (below == above) [[likely]]
        return static_cast<float>(turned);  // between the two, so the same float
    return TurnByRule(t, heading);
}
