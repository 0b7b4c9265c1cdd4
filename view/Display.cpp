#include "view/Display.h"

#include <emmintrin.h>

#include <vector>

#include "toolkit/FloatMath.h"

namespace {

// 255 - ((v - max) * 255) / range, truncated; below 0 becomes 0.
int32_t Intensity(double v, double max, double range)
{
    Extended scaled = (Extended(v) - max) * 255;
    int32_t d = TruncToInt32(255 - Divide(scaled, range));
    return d < 0 ? 0 : d;
}

TColor GreenOf(double a, double max, double range) { return Intensity(a, max, range) << 8; }
TColor StrongerOf(double a, double b, double max, double range)
{
    return a > b ? GreenOf(a, max, range) : Intensity(b, max, range);
}

// The intensities of a whole repaint share max and range, so most of them
// can be had in doubles, two at a time: 255 - (v - max) * (255 / range)
// lies within 2^-37 of the exact value, and so does the extended one, while
// |(v - max) * 255 / range| is at most 4096. A value nearer than 2^-32 to
// none of the integers from 1 up truncates (and clamps at 0) the same way
// as the extended one. Lanes left over (those integers themselves, huge
// quotients) are flagged for the extended rule; a zero range leaves every
// cell to it, so the first one faults.
class Intensities {
public:
    Intensities(double max, double range)
        : exact(range == 0), max(_mm_set1_pd(max)), scale(_mm_set1_pd(range != 0 ? 255 / range : 0))
    {
    }

    bool AllExact() const { return exact; }

    // The truncated, clamped intensities of v's two lanes as int32 in the
    // low two lanes; `flagged` gets a bit per lane that needs the exact rule,
    // and one per lane above 255 (a colour outside one channel).
    __m128i Two(__m128d v, int& flagged) const
    {
        const __m128d one = _mm_set1_pd(1), zero = _mm_setzero_pd();
        const __m128d rounder = _mm_set1_pd(0x1.8p52);  // leaves the nearest integer in the low bits
        __m128d quotient = _mm_mul_pd(_mm_sub_pd(v, max), scale);
        __m128d d = _mm_sub_pd(_mm_set1_pd(255), quotient);
        __m128d nearest = _mm_sub_pd(_mm_add_pd(d, rounder), rounder);
        __m128d whole = _mm_sub_pd(nearest, _mm_and_pd(_mm_cmplt_pd(d, nearest), one));
        __m128d inRange = _mm_cmple_pd(Abs(quotient), _mm_set1_pd(4096));
        __m128d nearInteger = _mm_and_pd(_mm_cmpge_pd(nearest, one),
                                         _mm_cmple_pd(Abs(_mm_sub_pd(d, nearest)), _mm_set1_pd(0x1p-32)));
        flagged = (~_mm_movemask_pd(inRange) & 3) | _mm_movemask_pd(nearInteger) |
                  _mm_movemask_pd(_mm_cmpgt_pd(whole, _mm_set1_pd(255)));
        return _mm_cvttpd_epi32(_mm_max_pd(whole, zero));
    }

private:
    static __m128d Abs(__m128d x) { return _mm_andnot_pd(_mm_set1_pd(-0.0), x); }

    bool exact;
    __m128d max, scale;
};

// The pixels (PixelOf) of pure greens and pure reds of intensities 0 to 255.
__m128i GreenPixels(__m128i d) { return _mm_or_si128(_mm_slli_epi32(d, 8), _mm_set1_epi32(static_cast<int>(0xFF000000u))); }
__m128i RedPixels(__m128i d) { return _mm_or_si128(_mm_slli_epi32(d, 16), _mm_set1_epi32(static_cast<int>(0xFF000000u))); }

// Paints every interior cell, column by column and row by row.
// pairPixels(a, b, r, flagged) gives the pixels of rows r and r + 1
// of the column whose FieldA and FieldB are a and b, with the lanes that
// need the exact rule flagged; exactColour(c, r) gives one by the exact rule. A fault stops the painting at its cell: the
// cells before it are painted, the brush keeps the last colour set, and the
// error goes on.
template <class PairPixels, class ExactColour>
void PaintInterior(const FieldState& state, TCanvas& canvas, bool allExact, PairPixels pairPixels,
                   ExactColour exactColour)
{
    const int32_t cols = state.Cols - 2, rows = state.Rows - 2;
    if (cols <= 0 || rows <= 0) return;
    thread_local std::vector<uint32_t> buffer;
    buffer.resize(static_cast<size_t>(cols) * rows);
    uint32_t* const pixels = buffer.data();
    int count = 0;
    auto paint = [&] {
        if (count == 0) return;
        int32_t last = count - 1;
        canvas.SetBrushColor(exactColour(1 + last / rows, 1 + last % rows));
        canvas.FillCells(state.CellSize, state.CellSize, state.CellSize, cols, rows, pixels, count);
    };
    try {
        for (int32_t c = 1; c <= cols; ++c) {
            const double *a = state.FieldA[c], *b = state.FieldB[c];
            for (int32_t r = 1; r <= rows;) {
                if (!allExact && r < rows) {
                    int flagged;
                    __m128i twoPixels = pairPixels(a, b, r, flagged);
                    if (!flagged) {
                        _mm_storel_epi64(reinterpret_cast<__m128i*>(&pixels[count]), twoPixels);
                        count += 2;
                        r += 2;
                        continue;
                    }
                }
                // A flagged pair, the last row of an odd column, or a zero
                // range: one cell by the exact rule, then pairs again.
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

}  // namespace

// The extremes of a set do not depend on the order it is read in: the
// only values that compare equal with different bits are +0 and -0, and
// neither extreme ever takes -0 (it starts at +0 and moves only on a value
// strictly beyond). So four running extremes, two per SSE2 register, each
// kept by the same rule, give the scan's result: _mm_max_pd(v, m) is
// v > m ? v : m, and _mm_min_pd(v, m) is v < m ? v : m.
void ScanRange(FieldState& state)
{
    __m128d max[2] = {_mm_setzero_pd(), _mm_setzero_pd()}, min[2] = {_mm_setzero_pd(), _mm_setzero_pd()};
    double lastMax = 0, lastMin = 0;
    for (int32_t c = 0; c < state.Cols; ++c) {
        const double* column = state.FieldA[c];
        int32_t r = 0;
        for (; r + 4 <= state.Rows; r += 4) {
            for (int half = 0; half < 2; ++half) {
                __m128d v = _mm_loadu_pd(column + r + 2 * half);
                max[half] = _mm_max_pd(v, max[half]);
                min[half] = _mm_min_pd(v, min[half]);
            }
        }
        for (; r < state.Rows; ++r) {
            if (column[r] > lastMax) lastMax = column[r];
            if (column[r] < lastMin) lastMin = column[r];
        }
    }
    double maxes[4], mins[4];
    _mm_storeu_pd(maxes, max[0]), _mm_storeu_pd(maxes + 2, max[1]);
    _mm_storeu_pd(mins, min[0]), _mm_storeu_pd(mins + 2, min[1]);
    state.MaxValue = lastMax;
    state.MinValue = lastMin;
    for (int i = 0; i < 4; ++i) {
        if (maxes[i] > state.MaxValue) state.MaxValue = maxes[i];
        if (mins[i] < state.MinValue) state.MinValue = mins[i];
    }
}

// The colour text "$0000" + hex(d, 2) + "00" reads back as d * 256; d never
// exceeds 255 for green, since v lies within the span just scanned.
TColor GreenShade(double v, double max, double range) { return GreenOf(v, max, range); }

// The colour text "$000000" + hex(d, 2) reads back as d itself, so an
// intensity above 255 spills into the green and blue bytes.
TColor RedShade(double v, double max, double range) { return Intensity(v, max, range); }

void PaintField(const FieldState& state, TCanvas& canvas)
{
    const Intensities intensities(state.MaxValue, state.Range);
    PaintInterior(
        state, canvas, intensities.AllExact(),
        [&](const double* a, const double*, int32_t r, int& flagged) {
            return GreenPixels(intensities.Two(_mm_loadu_pd(a + r), flagged));
        },
        [&](int32_t c, int32_t r) { return GreenOf(state.FieldA[c][r], state.MaxValue, state.Range); });
}

void PaintFields(const FieldState& state, TCanvas& canvas)
{
    const Intensities intensities(state.MaxValue, state.Range);
    PaintInterior(
        state, canvas, intensities.AllExact(),
        [&](const double* columnA, const double* columnB, int32_t r, int& flagged) {
            __m128d a = _mm_loadu_pd(columnA + r), b = _mm_loadu_pd(columnB + r);
            __m128d green = _mm_cmpgt_pd(a, b);
            __m128i d = intensities.Two(_mm_or_pd(_mm_and_pd(green, a), _mm_andnot_pd(green, b)), flagged);
            __m128i greenLanes = _mm_shuffle_epi32(_mm_castpd_si128(green), _MM_SHUFFLE(3, 3, 2, 0));
            return _mm_or_si128(_mm_and_si128(greenLanes, GreenPixels(d)), _mm_andnot_si128(greenLanes, RedPixels(d)));
        },
        [&](int32_t c, int32_t r) {
            return StrongerOf(state.FieldA[c][r], state.FieldB[c][r], state.MaxValue, state.Range);
        });
}
