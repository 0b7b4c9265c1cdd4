#include "view/Display.h"

#include "toolkit/FloatMath.h"

namespace {

// 255 - ((v - max) * 255) / range, truncated; below 0 becomes 0.
int32_t Intensity(double v, double max, double range)
{
    Extended scaled = (Extended(v) - max) * 255;
    int32_t d = TruncToInt32(255 - Divide(scaled, range));
    return d < 0 ? 0 : d;
}

TRect CellRect(const FieldState& state, int32_t c, int32_t r)
{
    int32_t size = state.CellSize;
    return {c * size, r * size, c * size + size, r * size + size};
}

template <class ShadeOfCell>
void PaintInterior(const FieldState& state, TCanvas& canvas, ShadeOfCell shadeOf)
{
    for (int32_t c = 1; c <= state.Cols - 2; ++c) {
        for (int32_t r = 1; r <= state.Rows - 2; ++r) {
            canvas.SetBrushColor(shadeOf(c, r));
            canvas.FillRect(CellRect(state, c, r));
        }
    }
}

}  // namespace

void ScanRange(FieldState& state)
{
    state.MaxValue = 0;
    state.MinValue = 0;
    for (int32_t c = 0; c < state.Cols; ++c) {
        for (int32_t r = 0; r < state.Rows; ++r) {
            double v = state.FieldA[c][r];
            if (v > state.MaxValue) state.MaxValue = v;
            if (v < state.MinValue) state.MinValue = v;
        }
    }
}

// The colour text "$0000" + hex(d, 2) + "00" reads back as d * 256; d never
// exceeds 255 for green, since v lies within the span just scanned.
TColor GreenShade(double v, double max, double range) { return Intensity(v, max, range) << 8; }

// The colour text "$000000" + hex(d, 2) reads back as d itself, so an
// intensity above 255 spills into the green and blue bytes.
TColor RedShade(double v, double max, double range) { return Intensity(v, max, range); }

void PaintField(const FieldState& state, TCanvas& canvas)
{
    PaintInterior(state, canvas, [&](int32_t c, int32_t r) {
        return GreenShade(state.FieldA[c][r], state.MaxValue, state.Range);
    });
}

void PaintFields(const FieldState& state, TCanvas& canvas)
{
    PaintInterior(state, canvas, [&](int32_t c, int32_t r) {
        double a = state.FieldA[c][r], b = state.FieldB[c][r];
        if (a > b) return GreenShade(a, state.MaxValue, state.Range);
        return RedShade(b, state.MaxValue, state.Range);
    });
}
