// The painters' vector lanes: many cells' intensities and pixels at once.
//
// The intensities of a whole repaint share max and range, so most of them
// can be had in doubles, several at a time: 255 - (v - max) * (255 / range)
// lies within 2^-37 of the exact value, and so does the extended one, while
// |(v - max) * 255 / range| is at most 4096. A value nearer than 2^-32 to
// none of the integers from 1 up truncates (and clamps at 0) the same way
// as the extended one. Lanes left over (those integers themselves, huge
// quotients) are flagged for the extended rule; a zero range leaves every
// cell to it, so the first one faults.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/FieldState.h"
#include "toolkit/Graphics.h"

// N lanes of doubles, of their comparison masks and of 32-bit pixels; the
// compiler maps them onto whatever vector registers the build targets.
template <int N>
struct VectorTypes;
template <>
struct VectorTypes<2> {
    typedef double Doubles __attribute__((vector_size(16)));
    typedef int64_t Masks __attribute__((vector_size(16)));
    typedef int32_t Ints __attribute__((vector_size(8)));
    typedef uint32_t Pixels __attribute__((vector_size(8)));
};
template <>
struct VectorTypes<4> {
    typedef double Doubles __attribute__((vector_size(32)));
    typedef int64_t Masks __attribute__((vector_size(32)));
    typedef int32_t Ints __attribute__((vector_size(16)));
    typedef uint32_t Pixels __attribute__((vector_size(16)));
};

template <int N>
struct Lanes {
    using Doubles = typename VectorTypes<N>::Doubles;
    using Masks = typename VectorTypes<N>::Masks;
    using Ints = typename VectorTypes<N>::Ints;
    using Pixels = typename VectorTypes<N>::Pixels;

    static Doubles Load(const double* from)
    {
        Doubles v;
        std::memcpy(&v, from, sizeof v);
        return v;
    }
    // Spelt out: a loop over the lanes stays a loop through memory where
    // the vector is wider than the target's registers (WebAssembly).
    static Doubles All(double x)
    {
        if constexpr (N == 2)
            return Doubles{x, x};
        else
            return Doubles{x, x, x, x};
    }
    static Doubles Select(Masks m, Doubles yes, Doubles no)
    {
        return reinterpret_cast<Doubles>((m & reinterpret_cast<Masks>(yes)) | (~m & reinterpret_cast<Masks>(no)));
    }
    static Doubles Abs(Doubles x) { return reinterpret_cast<Doubles>(reinterpret_cast<Masks>(x) & INT64_MAX); }
    // A bit per lane above 255: one test when none is, as nearly always.
    static int Above255(Ints x)
    {
        const Ints above = x > 255;
        uint64_t words[sizeof above / 8], any = 0;  // every lane, 64 bits at a time
        std::memcpy(words, &above, sizeof above);
        for (uint64_t word : words) any |= word;
        if (any == 0) [[likely]]
            return 0;
        int bits = 0;
        for (int i = 0; i < N; ++i) bits |= (above[i] != 0) << i;
        return bits;
    }
};

class Intensities {
public:
    Intensities(double max, double range) : byRule(range == 0), max(max), scale(range != 0 ? 255 / range : 0) {}

    bool AllByTheRule() const { return byRule; }

    // The truncated, clamped intensities of v's lanes, as 32-bit integers;
    // `flagged` gets a bit per lane left to the exact rule: next to an
    // integer, a huge quotient, or above 255 (a colour outside one channel).
    template <int N>
    typename Lanes<N>::Pixels Of(typename Lanes<N>::Doubles v, int& flagged) const
    {
        using L = Lanes<N>;
        const auto rounder = L::All(0x1.8p52);  // leaves the nearest integer in the low bits
        const auto quotient = (v - max) * scale;
        const auto d = 255 - quotient;
        const auto nearest = (d + rounder) - rounder;
        const auto whole = L::Select(d < nearest, nearest - 1, nearest);
        const auto outOfRange = ~(L::Abs(quotient) <= 4096);  // NaN included
        const auto nearInteger = (nearest >= 1) & (L::Abs(d - nearest) <= 0x1p-32);
        // A lane left to the exact rule becomes 256, any other is at most
        // 255 and clamps at 0 (so no lane is out of the conversion's range).
        const auto exactOnly = outOfRange | nearInteger | (whole > 255);
        const auto clamped = L::Select(exactOnly, L::All(256), L::Select(whole > 0, whole, L::All(0)));
        const auto intensities = __builtin_convertvector(clamped, typename L::Ints);
        flagged = L::Above255(intensities);
        return reinterpret_cast<typename L::Pixels>(intensities);
    }

private:
    bool byRule;  // a zero range: every cell faults by the rule
    double max, scale;
};

// Paints every interior cell, column by column and row by row.
// group.template Of<N>(a, b, r, flagged) gives the pixels of rows r to
// r + N - 1 of the column whose FieldA and FieldB are a and b, with the
// lanes that need the exact rule flagged; exactColour(c, r) gives one by the
// exact rule. Cells before the first flagged lane take the group's pixels,
// that one the exact rule, and the next group starts after it. A fault
// stops the painting at its cell: the cells before it are painted, the
// brush keeps the last colour set, and the error goes on.
template <class Group, class ExactColour>
void PaintInterior(const FieldState& state, TCanvas& canvas, bool allByRule, const Group& group,
                   ExactColour exactColour)
{
    const int32_t cols = state.Cols - 2, rows = state.Rows - 2;
    if (cols <= 0 || rows <= 0) return;
    thread_local std::vector<uint32_t> buffer;
    buffer.resize(static_cast<size_t>(cols) * rows + 4);  // room for a whole group at the end
    uint32_t* const pixels = buffer.data();
    int count = 0;
    auto paint = [&] {
        if (count == 0) return;
        int32_t last = count - 1;
        canvas.SetBrushColor(exactColour(1 + last / rows, 1 + last % rows));
        canvas.FillCells(state.CellSize, state.CellSize, state.CellSize, cols, rows, pixels, count);
    };
    // Up to N cells from the group; returns how many were taken.
    auto take = [&]<int N>(const double* a, const double* b, int32_t r) {
        int flagged;
        const auto lanes = group.template Of<N>(a, b, r, flagged);
        const int good = flagged ? __builtin_ctz(flagged) : N;
        std::memcpy(&pixels[count], &lanes, sizeof lanes);  // the lanes past `good` are written again
        count += good;
        return good;
    };
    try {
        for (int32_t c = 1; c <= cols; ++c) {
            const double *a = state.FieldA[c], *b = state.FieldB[c];
            for (int32_t r = 1; r <= rows;) {
                const int32_t left = rows + 1 - r;  // cells left in this column
                const int wanted = allByRule ? 0 : left >= 4 ? 4 : left >= 2 ? 2 : 0;
                if (wanted != 0) {
                    const int good =
                        wanted == 4 ? take.template operator()<4>(a, b, r) : take.template operator()<2>(a, b, r);
                    r += good;
                    if (good == wanted) continue;
                }
                // A flagged cell, the last row of a column, or a zero range:
                // one cell by the exact rule, then groups again.
                pixels[count++] = PixelOf(exactColour(c, r));
                ++r;
            }
        }
    } catch (...) {
        paint();
        throw;
    }
    paint();
}

// The pure greens and pure reds of intensities 0 to 255, as pixels (PixelOf).
template <class Pixels>
Pixels GreenPixels(Pixels d)
{
    return d << 8 | 0xFF000000u;
}
template <class Pixels>
Pixels RedPixels(Pixels d)
{
    return d << 16 | 0xFF000000u;
}

// The green cells from FieldA.
struct GreenGroups {
    template <int N>
    typename Lanes<N>::Pixels Of(const double* a, const double*, int32_t r, int& flagged) const
    {
        return GreenPixels(intensities.Of<N>(Lanes<N>::Load(a + r), flagged));
    }
    const Intensities& intensities;
};

// Each cell from the stronger of FieldA (green) and FieldB (red, ties too).
struct StrongerGroups {
    template <int N>
    typename Lanes<N>::Pixels Of(const double* columnA, const double* columnB, int32_t r, int& flagged) const
    {
        using L = Lanes<N>;
        const auto a = L::Load(columnA + r), b = L::Load(columnB + r);
        const auto green = a > b;
        const auto d = intensities.Of<N>(L::Select(green, a, b), flagged);
        const auto greenLanes = __builtin_convertvector(green, typename L::Pixels);
        return (greenLanes & GreenPixels(d)) | (~greenLanes & RedPixels(d));
    }
    const Intensities& intensities;
};
