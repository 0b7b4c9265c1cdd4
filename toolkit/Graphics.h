// Colours, the off-screen picture and the canvas that fills it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A colour number $00BBGGRR: red in the lowest byte, green next, blue next.
using TColor = int32_t;

constexpr TColor clWhite = 0x00FFFFFF;
constexpr TColor clBtnFace = 0x00F0F0F0;  // the window's face colour

// The colour a text names: "$" and a hexadecimal number give that number.
TColor StringToColor(const std::string& text);

// One pixel of the off-screen picture, as 0xFFRRGGBB (Qt's RGB32 layout, so
// the window can draw the buffer without converting it). The colour number's
// top byte stands for no pixel channel and is dropped.
constexpr uint32_t PixelOf(TColor color)
{
    uint32_t n = static_cast<uint32_t>(color);
    return 0xFF000000u | (n & 0xFFu) << 16 | (n & 0xFF00u) | (n >> 16 & 0xFFu);
}

struct TRect {
    int Left, Top, Right, Bottom;  // right and bottom exclusive
};

// A fixed-size RGB pixel buffer, rows top to bottom.
class TBitmap {
public:
    TBitmap(int width, int height, TColor fill);

    int Width() const { return width; }
    int Height() const { return height; }
    uint32_t Pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    const uint32_t* Scanline(int y) const { return &pixels[static_cast<size_t>(y) * width]; }
    uint32_t* Scanline(int y) { return &pixels[static_cast<size_t>(y) * width]; }

private:
    int width, height;
    std::vector<uint32_t> pixels;
};

// Draws on a bitmap: a solid brush and filled rectangles with no outline.
class TCanvas {
public:
    explicit TCanvas(TBitmap& bitmap) : bitmap(bitmap) {}

    TColor BrushColor() const { return brushColor; }
    void SetBrushColor(TColor color) { brushColor = color; }

    // Covers left and top inclusive, right and bottom exclusive, clipped to
    // the bitmap.
    void FillRect(const TRect& rect);

    // Fills the first `count` cells of a block of `cols` x `rows` square
    // cells, taken column by column: cell k is column k / rows and row
    // k % rows of the block, covers `size` pixels each way from (left +
    // column * size, top + row * size), clipped to the bitmap, and gets
    // pixels[k] (a PixelOf value). The same pixels as a FillRect per cell in
    // that order, written row by row straight into the buffer. The brush is
    // left as it is.
    void FillCells(int left, int top, int size, int cols, int rows, const uint32_t* pixels, int count);

private:
    TBitmap& bitmap;
    TColor brushColor = clWhite;
    std::vector<uint32_t> line;  // one pixel row of a row of cells, kept between fills
};
