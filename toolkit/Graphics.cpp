#include "toolkit/Graphics.h"

#include <emmintrin.h>

#include <algorithm>

#include "toolkit/SysUtils.h"

TColor StringToColor(const std::string& text) { return StrToInt(text); }

uint64_t TBitmap::NewStamp()
{
    static uint64_t last = 0;  // the pictures live on the one user-interface thread
    return ++last;
}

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
    const int total = cols * rows;
    count = std::min(count, total);
    const bool known = shown.stamp == bitmap.Stamp() && shown.left == left && shown.top == top &&
                       shown.size == size && shown.cols == cols && shown.rows == rows;
    const int fullColumns = count / rows, extraRows = count % rows;
    const int xLimit = bitmap.Width(), yLimit = bitmap.Height();
    // How many cells of each row changed, in one pass down the columns.
    std::vector<int> changes(static_cast<size_t>(rows), 0);
    if (known) {
        for (int column = 0; column * rows < count; ++column) {
            const uint32_t *now = pixels + static_cast<size_t>(column) * rows,
                           *before = shown.pixels.data() + static_cast<size_t>(column) * rows;
            const int inColumn = std::min(rows, count - column * rows);
            for (int row = 0; row < inColumn; ++row) changes[row] += now[row] != before[row];
        }
    }
    std::vector<uint32_t> line;
    for (int row = 0; row < rows; ++row) {
        const int columns = fullColumns + (row < extraRows ? 1 : 0);
        if (columns == 0) break;  // later rows have no cell to fill either
        const int y0 = std::max(top + row * size, 0), y1 = std::min(top + row * size + size, yLimit);
        if (y0 >= y1) continue;
        auto pixelOf = [&](int column) { return pixels[static_cast<size_t>(column) * rows + row]; };
        const int changed = known ? changes[row] : columns;
        if (changed == 0) continue;
        if (changed * 4 < columns) {
            // A few cells: each one's run on each of its pixel rows.
            for (int column = 0; column < columns; ++column) {
                if (pixelOf(column) == shown.pixels[static_cast<size_t>(column) * rows + row]) continue;
                int x0 = std::max(left + column * size, 0), x1 = std::min(left + column * size + size, xLimit);
                if (x0 >= x1) continue;
                for (int y = y0; y < y1; ++y) FillRun(bitmap.Scanline(y) + x0, x1 - x0, pixelOf(column));
            }
            continue;
        }
        // Most of the row: one scanline built once, copied to each pixel row.
        const int x0 = std::max(left, 0), x1 = std::min(left + columns * size, xLimit);
        if (x0 >= x1) continue;
        line.resize(static_cast<size_t>(columns) * size);
        uint32_t* out = line.data();
        for (int column = 0; column < columns; ++column, out += size) FillRun(out, size, pixelOf(column));
        const uint32_t* from = line.data() + (x0 - left);
        for (int y = y0; y < y1; ++y) std::copy(from, from + (x1 - x0), bitmap.Scanline(y) + x0);
    }
    // Remember the cells for next time, when every one of them is known.
    if (count == total || known) {
        shown.pixels.resize(static_cast<size_t>(total));
        std::copy(pixels, pixels + count, shown.pixels.begin());
        shown.left = left, shown.top = top, shown.size = size, shown.cols = cols, shown.rows = rows;
        shown.stamp = bitmap.Stamp();
    } else {
        shown.stamp = 0;
    }
}
