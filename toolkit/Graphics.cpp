#include "toolkit/Graphics.h"

#include <emmintrin.h>

#include <algorithm>

#include "toolkit/SysUtils.h"

TColor StringToColor(const std::string& text) { return StrToInt(text); }

TBitmap::TBitmap(int width, int height, TColor fill)
    : width(width), height(height), pixels(static_cast<size_t>(width) * height, PixelOf(fill))
{
}

void TCanvas::FillRect(const TRect& rect)
{
    int left = std::max(rect.Left, 0), right = std::min(rect.Right, bitmap.Width());
    int top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, bitmap.Height());
    if (left >= right) return;
    uint32_t pixel = PixelOf(brushColor);
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = bitmap.Scanline(y);
        std::fill(row + left, row + right, pixel);
    }
}

namespace {

// `count` copies of `pixel`, four at a time; the last four may overlap.
void FillRun(uint32_t* out, int count, uint32_t pixel)
{
    if (count < 4) {
        std::fill_n(out, count, pixel);
        return;
    }
    const __m128i four = _mm_set1_epi32(static_cast<int>(pixel));
    for (int i = 0; i + 4 < count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + count - 4), four);
}

}  // namespace

void TCanvas::FillCells(int left, int top, int size, int cols, int rows, const uint32_t* pixels, int count)
{
    if (size <= 0 || cols <= 0 || rows <= 0 || count <= 0) return;
    count = std::min(count, cols * rows);
    const int fullColumns = count / rows, extraRows = count % rows;
    const int xLimit = bitmap.Width(), yLimit = bitmap.Height();
    for (int row = 0; row < rows; ++row) {
        const int columns = fullColumns + (row < extraRows ? 1 : 0);
        if (columns == 0) break;  // later rows have no cell to fill either
        const int y0 = std::max(top + row * size, 0), y1 = std::min(top + row * size + size, yLimit);
        const int x0 = std::max(left, 0), x1 = std::min(left + columns * size, xLimit);
        if (y0 >= y1 || x0 >= x1) continue;
        // One pixel row of this row of cells, built once and copied down.
        line.resize(static_cast<size_t>(columns) * size);
        uint32_t* out = line.data();
        for (int column = 0; column < columns; ++column, out += size)
            FillRun(out, size, pixels[static_cast<size_t>(column) * rows + row]);
        const uint32_t* from = line.data() + (x0 - left);
        for (int y = y0; y < y1; ++y) std::copy(from, from + (x1 - x0), bitmap.Scanline(y) + x0);
    }
}
