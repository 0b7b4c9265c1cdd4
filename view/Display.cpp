// The range scan, the colour rule of the shades, and the painters: lanes
// (view/kernels/PainterLanes.h) where they give the rule's colours, the rule itself
// elsewhere.

// The painters' four-lane vectors pass between inlined helpers only, so the
// note that their calling convention differs without AVX does not apply to
// the plain copy. GCC gives it at the end of the file, past any pop, so it is
// off for this file alone (not for the files that include PainterLanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

#include "view/Display.h"

#include "toolkit/CpuTargets.h"
#include "toolkit/FloatMath.h"
#include "toolkit/kernels/Sse2.h"
#include "view/kernels/PainterLanes.h"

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

}  // namespace

// The extremes of a set do not depend on the order it is read in: the
// only values that compare equal with different bits are +0 and -0, and
// neither extreme ever takes -0 (it starts at +0 and moves only on a value
// strictly beyond). So four running extremes, two per SSE2 register, each
// kept by the same rule, give the scan's result: _mm_max_pd(v, m) is
// v > m ? v : m, and _mm_min_pd(v, m) is v < m ? v : m, on every target
// (toolkit/kernels/Sse2.h), so a NaN never replaces an extreme.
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

namespace {

[[gnu::always_inline]] inline void PaintGreen(const FieldState& state, TCanvas& canvas)
{
    const Intensities intensities(state.MaxValue, state.Range);
    PaintInterior(state, canvas, intensities.AllByTheRule(), GreenGroups{intensities},
                  [&](int32_t c, int32_t r) { return GreenOf(state.FieldA[c][r], state.MaxValue, state.Range); });
}

[[gnu::always_inline]] inline void PaintStronger(const FieldState& state, TCanvas& canvas)
{
    const Intensities intensities(state.MaxValue, state.Range);
    PaintInterior(state, canvas, intensities.AllByTheRule(), StrongerGroups{intensities}, [&](int32_t c, int32_t r) {
        return StrongerOf(state.FieldA[c][r], state.FieldB[c][r], state.MaxValue, state.Range);
    });
}

// Four lanes a register with AVX2, two elsewhere. Everything the painters
// call is inlined, so the AVX2 copy is AVX2 throughout.
[[gnu::flatten]] void PaintGreenPlain(const FieldState& state, TCanvas& canvas) { PaintGreen(state, canvas); }
[[gnu::flatten]] void PaintStrongerPlain(const FieldState& state, TCanvas& canvas) { PaintStronger(state, canvas); }

#if VERDIGRIS_AVX2_COPY
[[VERDIGRIS_AVX2_TARGET, gnu::flatten]] void PaintGreenAvx2(const FieldState& state, TCanvas& canvas)
{
    PaintGreen(state, canvas);
}
[[VERDIGRIS_AVX2_TARGET, gnu::flatten]] void PaintStrongerAvx2(const FieldState& state, TCanvas& canvas)
{
    PaintStronger(state, canvas);
}
#endif

}  // namespace

void PaintField(const FieldState& state, TCanvas& canvas)
{
#if VERDIGRIS_AVX2_COPY
    if (ProcessorHasAvx2()) return PaintGreenAvx2(state, canvas);
#endif
    PaintGreenPlain(state, canvas);
}

void PaintFields(const FieldState& state, TCanvas& canvas)
{
#if VERDIGRIS_AVX2_COPY
    if (ProcessorHasAvx2()) return PaintStrongerAvx2(state, canvas);
#endif
    PaintStrongerPlain(state, canvas);
}
