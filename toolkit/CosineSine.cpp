#include "toolkit/CosineSine.h"

#include <bit>

#include "toolkit/UInt128.h"

namespace {

// 1 / (2 pi) to 320 bits after the point, most significant first.
constexpr uint64_t kTurnsPerRadian[5] = {0x28BE60DB9391054A, 0x7F09D5F47D4D3770, 0x36D8A5664F10E410, 0x7F9458EAF7AEF158,
                                         0x6DC91B8E909374B8};

// The 64 bits of 1 / (2 pi) from the one of weight 2^-from on; bits of weight
// 2^0 and above are 0.
uint64_t BitsFrom(int32_t from)
{
    const int32_t index = from - 1;  // counted from the first bit after the point
    if (index < 0) return -index >= 64 ? 0 : kTurnsPerRadian[0] >> -index;
    const int32_t word = index / 64, shift = index % 64;
    const uint64_t next = word + 1 < 5 ? kTurnsPerRadian[word + 1] : 0;
    return shift == 0 ? kTurnsPerRadian[word] : kTurnsPerRadian[word] << shift | next >> (64 - shift);
}

}  // namespace

// |angle| = m * 2^e with a 24-bit integer m. Its fraction of a full turn is
// that of m * 2^e / (2 pi), in which the bits of 1 / (2 pi) of weight 2^e and
// above give whole turns: the 128 bits after them, times m modulo 2^128, give
// the fraction to within 2^-104, and its top 64 bits the sector. Only 0 lies
// on a boundary; for every float this gives the steps of the x87 cosine and
// sine (bench/heading_steps checks all 2^32 of them).
HalfSteps HalfStepsOf(float angle)
{
    const uint32_t bits = __builtin_bit_cast(uint32_t, angle);
    const int32_t field = static_cast<int32_t>(bits >> 23 & 0xFF);
    const uint32_t fraction = bits & 0x7FFFFF;
    if (field == 0xFF) return {0, 0};
    if (field == 0 && fraction == 0) return {1, 0};
    const uint64_t m = field == 0 ? fraction : fraction | 0x800000;
    const int32_t e = (field == 0 ? 1 : field) - 150;
    const UInt128 window{BitsFrom(e + 1), BitsFrom(e + 65)};
    const UInt128 turn = window * m;  // the fraction of a turn, in units of 2^-128
    const auto sector = static_cast<int32_t>(UInt128::Product(turn.high, 12).high);
    const HalfSteps steps = kSectorSteps[sector];
    return {steps.cosine, bits >> 31 ? -steps.sine : steps.sine};
}
