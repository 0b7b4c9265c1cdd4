// From grid values to painted cells: the range scan, the green and red
// shades, and the painters of the interior cells.
#pragma once

#include "app/FieldState.h"
#include "toolkit/Graphics.h"

// Sets MaxValue and MinValue from FieldA, both starting from 0.
void ScanRange(FieldState& state);

// The colour number of value v, stretched over the scanned span: MaxValue
// gives intensity 255, MinValue 0. Raise the division and conversion faults.
TColor GreenShade(double v, double max, double range);
TColor RedShade(double v, double max, double range);

// Paints every cell but the outermost ring, in green from FieldA.
void PaintField(const FieldState& state, TCanvas& canvas);

// The same cells, each from the stronger of FieldA (green) and FieldB (red);
// ties are red.
void PaintFields(const FieldState& state, TCanvas& canvas);
