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
// strictly beyond). So eight running extremes, two per SSE2 register, each
// kept by the same rule, give the scan's result: _mm_max_pd(v, m) is
// v > m ? v : m, and _mm_min_pd(v, m) is v < m ? v : m, on every target
// (toolkit/kernels/Sse2.h), so a NaN never replaces an extreme. Four
// registers for each extreme keep the scan from waiting on one: its time
// then no longer moves with where the loop lands in memory.
void ScanRange(FieldState& state)
{
    __m128d max[4], min[4];
    for (int i = 0; i < 4; ++i) max[i] = min[i] = _mm_setzero_pd();
    double lastMax = 0, lastMin = 0;
    for (int32_t c = 0; c < state.Cols; ++c) {
        const double* column = state.FieldA[c];
        int32_t r = 0;
        for (; r + 8 <= state.Rows; r += 8) {
            for (int quarter = 0; quarter < 4; ++quarter) {
                const __m128d v = _mm_loadu_pd(column + r + 2 * quarter);
                max[quarter] = _mm_max_pd(v, max[quarter]);
                min[quarter] = _mm_min_pd(v, min[quarter]);
            }
        }
        for (; r + 2 <= state.Rows; r += 2) {
            const __m128d v = _mm_loadu_pd(column + r);
            max[0] = _mm_max_pd(v, max[0]);
            min[0] = _mm_min_pd(v, min[0]);
        }
        for (; r < state.Rows; ++r) {
            if (column[r] > lastMax) lastMax = column[r];
            if (column[r] < lastMin) lastMin = column[r];
        }
    }
    double maxes[8], mins[8];
    for (int i = 0; i < 4; ++i) _mm_storeu_pd(maxes + 2 * i, max[i]), _mm_storeu_pd(mins + 2 * i, min[i]);
    state.MaxValue = lastMax;
    state.MinValue = lastMin;
    for (int i = 0; i < 8; ++i) {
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

#if !VERDIGRIS_AVX2_CLONES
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
#endif

#if VERDIGRIS_AVX2_COPY
[[gnu::flatten]] void PaintGreenPlain(const FieldState& state, TCanvas& canvas) { PaintGreen(state, canvas); }
[[gnu::flatten]] void PaintStrongerPlain(const FieldState& state, TCanvas& canvas) { PaintStronger(state, canvas); }
[[gnu::target("avx2"), gnu::flatten]] void PaintGreenAvx2(const FieldState& state, TCanvas& canvas)
{
    PaintGreen(state, canvas);
}
[[gnu::target("avx2"), gnu::flatten]] void PaintStrongerAvx2(const FieldState& state, TCanvas& canvas)
{
    PaintStronger(state, canvas);
}
#endif

}  // namespace

// Four lanes a register with AVX2, two elsewhere. Everything the painters
// call is inlined, so the AVX2 copy is AVX2 throughout.
#if VERDIGRIS_AVX2_CLONES
// (The bodies written out: through PaintGreen and PaintStronger, GCC leaves
// the exact rule out of line in the clones, and the repaint runs slower.)
[[gnu::target_clones("avx2", "default"), gnu::flatten]] void PaintField(const FieldState& state, TCanvas& canvas)
{
    const Intensities intensities(state.MaxValue, state.Range);
    PaintInterior(state, canvas, intensities.AllByTheRule(), GreenGroups{intensities},
                  [&](int32_t c, int32_t r) { return GreenOf(state.FieldA[c][r], state.MaxValue, state.Range); });
}
[[gnu::target_clones("avx2", "default"), gnu::flatten]] void PaintFields(const FieldState& state, TCanvas& canvas)
{
    const Intensities intensities(state.MaxValue, state.Range);
    PaintInterior(state, canvas, intensities.AllByTheRule(), StrongerGroups{intensities}, [&](int32_t c, int32_t r) {
        return StrongerOf(state.FieldA[c][r], state.FieldB[c][r], state.MaxValue, state.Range);
    });
}
#elif VERDIGRIS_AVX2_COPY
void PaintField(const FieldState& state, TCanvas& canvas)
{
    ProcessorHasAvx2() ? PaintGreenAvx2(state, canvas) : PaintGreenPlain(state, canvas);
}
void PaintFields(const FieldState& state, TCanvas& canvas)
{
    ProcessorHasAvx2() ? PaintStrongerAvx2(state, canvas) : PaintStrongerPlain(state, canvas);
}
#else
[[gnu::flatten]] void PaintField(const FieldState& state, TCanvas& canvas) { PaintGreen(state, canvas); }
[[gnu::flatten]] void PaintFields(const FieldState& state, TCanvas& canvas) { PaintStronger(state, canvas); }
#endif
