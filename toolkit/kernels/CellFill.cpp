// The canvas's cell fill, a row of cells at a time in 32-byte stores.
//
// The cells of a block are squares side by side, none overlapping, so
// whatever order they are written in gives the pixels a FillRect per cell
// gives, clipped the same way. Each pixel row of a row of cells is one run
// of pixels, built once and copied to every pixel row the cells cover.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "toolkit/CpuTargets.h"
#include "toolkit/Graphics.h"

namespace {

// Eight pixels: one 32-byte store where the processor has AVX2, two 16-byte
// stores elsewhere (see the clones below). Pixels8 may sit anywhere a pixel
// may; AlignedPixels8 sits on a 32-byte boundary.
using Pixels8 = uint32_t __attribute__((vector_size(32), aligned(4)));
using AlignedPixels8 = uint32_t __attribute__((vector_size(32)));

// One pixel row of `columns` cells of `size` pixels: eight copies of each
// cell's pixel, the next cell's overwriting what runs past this one; the
// line has room for the last cell's overrun.
inline void BuildLine(uint32_t* line, int columns, int size, const uint32_t* pixels, int rows)
{
    for (int column = 0; column < columns; ++column, line += size) {
        const uint32_t pixel = pixels[static_cast<size_t>(column) * rows];
        const Pixels8 eight = {pixel, pixel, pixel, pixel, pixel, pixel, pixel, pixel};
        for (int i = 0; i < size; i += 8) *reinterpret_cast<Pixels8*>(line + i) = eight;
    }
}

// Copies `count` pixels into a row of the picture. The rows start at any
// 4-byte phase, and stores that straddle a cache line cost twice, so the
// middle goes in whole aligned blocks, with one overlapping store at each end.
inline void CopyRow(uint32_t* to, const uint32_t* from, int count)
{
    if (count < 8) {
        std::copy(from, from + count, to);
        return;
    }
    *reinterpret_cast<Pixels8*>(to) = *reinterpret_cast<const Pixels8*>(from);
    for (int i = static_cast<int>(-reinterpret_cast<uintptr_t>(to) / sizeof *to & 7); i + 8 <= count; i += 8)
        *reinterpret_cast<AlignedPixels8*>(to + i) = *reinterpret_cast<const Pixels8*>(from + i);
    *reinterpret_cast<Pixels8*>(to + count - 8) = *reinterpret_cast<const Pixels8*>(from + count - 8);
}

// Fills as TCanvas::FillCells says, on `bitmap`, with `line` as the room for
// one pixel row.
[[gnu::always_inline]] inline void FillCellsOn(TBitmap& bitmap, std::vector<uint32_t>& line, int left, int top,
                                               int size, int cols, int rows, const uint32_t* pixels, int count)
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
        line.resize(static_cast<size_t>(columns) * size + 8);
        BuildLine(line.data(), columns, size, pixels + row, rows);
        const uint32_t* from = line.data() + (x0 - left);
        for (int y = y0; y < y1; ++y) CopyRow(bitmap.Scanline(y) + x0, from, x1 - x0);
    }
}

// The eight-pixel vectors pass between inlined helpers only, so the note
// that their calling convention differs without AVX does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
[[gnu::flatten]] void FillCellsPlain(TBitmap& bitmap, std::vector<uint32_t>& line, int left, int top, int size,
                                     int cols, int rows, const uint32_t* pixels, int count)
{
    FillCellsOn(bitmap, line, left, top, size, cols, rows, pixels, count);
}
#pragma GCC diagnostic pop

#if VERDIGRIS_AVX2_COPY
[[VERDIGRIS_AVX2_TARGET, gnu::flatten]] void FillCellsAvx2(TBitmap& bitmap, std::vector<uint32_t>& line, int left,
                                                           int top, int size, int cols, int rows,
                                                           const uint32_t* pixels, int count)
{
    FillCellsOn(bitmap, line, left, top, size, cols, rows, pixels, count);
}
#endif

}  // namespace

// Writing the pixels is most of a repaint, and much faster in 32-byte stores.
void TCanvas::FillCells(int left, int top, int size, int cols, int rows, const uint32_t* pixels, int count)
{
#if VERDIGRIS_AVX2_COPY
    if (ProcessorHasAvx2()) return FillCellsAvx2(bitmap, line, left, top, size, cols, rows, pixels, count);
#endif
    FillCellsPlain(bitmap, line, left, top, size, cols, rows, pixels, count);
}
