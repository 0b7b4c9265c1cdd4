// The heading's move from its 30-degree sector, where that provably gives
// the move the long double cosine and sine (MoveByRule) give.
//
// Every decision boundary of the move (where a component's sign changes or
// its size passes a half) lies at a multiple of 30 degrees, so the sector
// of 30 degrees the heading lies in decides the move. The sector comes from
// |h| * 6 / pi in doubles: below 2^28 the product is within 2^-23 of the
// exact multiple, so a fraction at least 2^-20 from 0 and from 1 has the
// exact multiple's sector. Headings nearer a boundary (0 among them), and
// larger ones, take the cosine and sine themselves.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

#include "sim/LineWalkers.h"
#include "toolkit/CosineSine.h"

constexpr double kSixOverPi = 6 / std::numbers::pi;
constexpr double kMargin = 0x1p-20;

// The sector's move (sector s spans s to s + 1 times pi / 6); below 0 the
// sector counts down from 11, as floor(-n - f) is -n - 1.
inline HeadingMove MoveOfSector(int32_t whole, float heading)
{
    const int32_t sector = whole % 12;
    const HalfSteps steps = kSectorSteps[heading < 0 ? 11 - sector : sector];
    return {steps.cosine, steps.sine};
}

[[gnu::always_inline]] inline HeadingMove SectorMove(float heading)
{
    const double sectors = std::fabs(double(heading)) * kSixOverPi;
    if (sectors < 0x1p28) {
        const auto whole = static_cast<int32_t>(sectors);
        const double fraction = sectors - whole;
        if (fraction > kMargin && fraction < 1 - kMargin) [[likely]]
            return MoveOfSector(whole, heading);
        // At a multiple of 90 degrees the move is the same on both sides (the
        // component that changes sign is below a half either way), and the
        // walk's headings, multiples of 0.1 pi give or take their rounding,
        // come near those often and near the others never.
        if ((fraction < 0.5 ? whole : whole + 1) % 3 == 0) return MoveOfSector(whole, heading);
    }
    return MoveByRule(heading);
}
