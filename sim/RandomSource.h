// The program's one random source: a 32-bit linear congruential generator
// that starts at 1 and is never reseeded, so the same actions always draw
// the same values.
#pragma once

#include <cstdint>

class RandomSource {
public:
    // A value from 0 to 32767.
    int Next()
    {
        state = state * 22695477u + 1u;
        return static_cast<int>(state >> 16 & 0x7FFFu);
    }

private:
    uint32_t state = 1;
};
