// The fast rules against plain ones written here straight from the rule:
// whole grids bit for bit, pictures pixel for pixel, the brush, the draws
// made and the point where a fault stops the work.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <typeinfo>

#include "Session.h"
#include "view/Display.h"

namespace {

// What a fault leaves: its class name, or nothing.
template <class Work>
std::string FaultOf(Work work)
{
    try {
        work();
    } catch (const Exception& error) {
        return typeid(error).name();
    }
    return "";
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// ---- Painters ---------------------------------------------------------------

// The intensity of v: 255 - ((v - max) * 255) / range with 64-bit-mantissa
// intermediates, truncated toward zero to 64 bits of which the low 32 are
// kept; below 0 paints 0. Zero by zero and 2^63 or more are invalid, any
// other value by zero a division by zero.
int32_t PlainIntensity(double v, double max, double range)
{
    long double scaled = (static_cast<long double>(v) - max) * 255;
    if (range == 0) {
        if (scaled == 0) throw EInvalidOp();
        throw EZeroDivide();
    }
    long double d = 255 - scaled / range;
    if (!(std::fabs(d) < 0x1p63L)) throw EInvalidOp();
    auto low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(d))));
    return low < 0 ? 0 : low;
}

uint32_t PlainPixel(TColor n)
{
    auto u = static_cast<uint32_t>(n);
    return 0xFF000000u | (u & 0xFF) << 16 | (u & 0xFF00) | (u >> 16 & 0xFF);
}

// One brush colour and one filled rectangle per interior cell, column by
// column; a fault ends the painting with the cells before it painted.
struct PlainPainting {
    TColor brush;
    std::string fault;
};

PlainPainting PlainPaint(const FieldState& f, TBitmap& picture, TColor brush, bool stronger)
{
    PlainPainting result{brush, ""};
    result.fault = FaultOf([&] {
        for (int c = 1; c <= f.Cols - 2; ++c) {
            for (int r = 1; r <= f.Rows - 2; ++r) {
                double a = f.FieldA[c][r], b = f.FieldB[c][r];
                result.brush = !stronger || a > b ? PlainIntensity(a, f.MaxValue, f.Range) << 8
                                                  : PlainIntensity(b, f.MaxValue, f.Range);
                int s = f.CellSize;
                for (int y = std::max(r * s, 0); y < std::min(r * s + s, picture.Height()); ++y)
                    for (int x = std::max(c * s, 0); x < std::min(c * s + s, picture.Width()); ++x)
                        picture.Scanline(y)[x] = PlainPixel(result.brush);
            }
        }
    });
    return result;
}

// Paints f both ways onto pictures that start alike, and compares.
class PaintingPair {
public:
    PaintingPair(int width, int height) : fast(width, height, clWhite), plain(width, height, clWhite), canvas(fast) {}

    void PaintBoth(const FieldState& f, bool stronger, const std::string& where)
    {
        SCOPED_TRACE(where);
        std::string fault = FaultOf([&] { stronger ? PaintFields(f, canvas) : PaintField(f, canvas); });
        PlainPainting expected = PlainPaint(f, plain, plainBrush, stronger);
        plainBrush = expected.brush;
        EXPECT_EQ(fault, expected.fault);
        EXPECT_EQ(canvas.BrushColor(), expected.brush);
        ExpectSamePictures();
    }

    void ExpectSamePictures()
    {
        int differing = 0;
        for (int y = 0; y < fast.Height(); ++y)
            for (int x = 0; x < fast.Width(); ++x)
                if (fast.Pixel(x, y) != plain.Pixel(x, y) && differing++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << fast.Pixel(x, y) << " not "
                                  << plain.Pixel(x, y);
        EXPECT_EQ(differing, 0);
    }

    TBitmap fast, plain;
    TCanvas canvas;
    TColor plainBrush = clWhite;
};

// Every frame of a running mode, painted both ways on the same two
// pictures, so each paint starts from the frame before it.
struct ModeRun {
    const char* name;
    int button;  // 1 "Start", 3 "Frac", 4 "Line"
    bool flow;
    const char* length;
    int ticks;
};

class PaintedFrames : public testing::TestWithParam<ModeRun> {};

TEST_P(PaintedFrames, MatchThePlainPainter)
{
    const ModeRun& run = GetParam();
    Session s;
    TForm1& form = *s.form;
    s.host.Type(form.eMaxLength, run.length);
    TButton& button = run.button == 1 ? form.Button1 : run.button == 3 ? form.Button3 : form.Button4;
    TTimer& timer = run.button == 1 ? form.Timer1 : run.button == 3 ? form.Timer3 : form.Timer4;
    s.host.Click(button);
    if (run.flow) s.host.Click(form.CBFlow);
    PaintingPair pair(601, 457);
    for (int tick = 1; tick <= run.ticks && !HasFailure(); ++tick) {
        s.host.Tick(timer);
        pair.PaintBoth(s.Fields(), run.button == 4, "tick " + std::to_string(tick));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, PaintedFrames,
                         testing::Values(ModeRun{"StartFlow", 1, true, "50", 300},
                                         ModeRun{"StartAccumulating", 1, false, "50", 900},
                                         ModeRun{"Frac", 3, false, "50", 300},
                                         ModeRun{"FracLong", 3, false, "100000", 100},
                                         ModeRun{"Line", 4, false, "50", 300},
                                         ModeRun{"LineLong", 4, false, "5000", 100}),
                         [](const testing::TestParamInfo<ModeRun>& info) { return std::string(info.param.name); });

// Fields made to hit every corner of the shades: intensities that are
// exact integers, values beyond the scanned span (red above 255, green
// spilling, negative intensities), huge quotients that fault midway, tiny
// and zero ranges, and sizes whose last cells are clipped or whose columns
// have an odd number of interior rows.
struct Crafted {
    const char* name;
    int width, height, cellSize;  // the grid's allocation
    int pictureWidth, pictureHeight;
    int kind;
};

class CraftedFields : public testing::TestWithParam<Crafted> {};

double CraftedValue(std::mt19937_64& random, int kind, double max, double span)
{
    std::uniform_real_distribution<double> unit(0, 1);
    switch (kind) {
    case 0:  // within the span
        return max - span * unit(random);
    case 1:  // whole steps of span / 255: intensities at or next to integers
        return max - span / 255 * std::floor(unit(random) * 256);
    case 2:  // around the span and beyond it
        return max - span * (unit(random) * 3 - 1);
    case 3:  // mostly ordinary, now and then huge
        return unit(random) < 0.02 ? 1e300 * unit(random) : max - span * unit(random);
    default:  // tiny, zero and signed values
        return unit(random) < 0.3 ? 0.0 : std::ldexp(unit(random) - 0.5, -static_cast<int>(random() % 1100));
    }
}

TEST_P(CraftedFields, MatchThePlainPainter)
{
    const Crafted& p = GetParam();
    FieldState f = SmallState(1, 1);
    f.Allocate(p.width, p.height, p.cellSize);
    PaintingPair pair(p.pictureWidth, p.pictureHeight);
    std::mt19937_64 random(1234);
    for (int frame = 0; frame < 40 && !HasFailure(); ++frame) {
        const double steps[] = {1, 0.1, 0.3, 0.7, 1.1, 3};
        double max = p.kind == 1 ? 255 * steps[frame % 6]
                                 : std::ldexp(1.0 + random() % 1000, static_cast<int>(random() % 40) - 20);
        double span = p.kind == 1 ? max : max * (frame % 5 == 4 ? 1e-12 : 1.0 + random() % 7);
        for (int c = 0; c < f.Cols; ++c)
            for (int r = 0; r < f.Rows; ++r) {
                f.FieldA[c][r] = CraftedValue(random, p.kind, max, span);
                f.FieldB[c][r] = CraftedValue(random, p.kind, max, span);
            }
        f.MaxValue = max;
        f.MinValue = max - span;
        f.Range = frame % 10 == 9 ? 0.0 : frame % 10 == 8 ? -0x1p-1074 : f.MinValue - f.MaxValue;
        pair.PaintBoth(f, frame % 2 == 1, "frame " + std::to_string(frame));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Corners, CraftedFields,
    testing::Values(Crafted{"WithinTheSpan", 601, 457, 6, 601, 457, 0},
                    Crafted{"IntegerIntensities", 601, 457, 6, 601, 457, 1},
                    Crafted{"BeyondTheSpan", 601, 457, 6, 601, 457, 2},
                    Crafted{"HugeValuesFaultMidway", 601, 457, 6, 601, 457, 3},
                    Crafted{"TinyAndZero", 601, 457, 6, 601, 457, 4},
                    Crafted{"OddInteriorRows", 100, 57, 6, 100, 57, 2},
                    Crafted{"ClippedByASmallerPicture", 601, 457, 6, 301, 200, 0},
                    Crafted{"OneInteriorCell", 9, 9, 3, 9, 9, 3}),
    [](const testing::TestParamInfo<Crafted>& info) { return std::string(info.param.name); });

// ---- Cell fills --------------------------------------------------------------

// FillCells against one FillRect per cell, on pictures that something else
// also draws on between fills: another canvas, a stray rectangle, a copy
// put back, a fill of another block, a fill cut short.
TEST(CellFills, MatchOneRectanglePerCellWhateverHappensBetween)
{
    std::mt19937_64 random(99);
    TBitmap fast(61, 47, clWhite), plain(61, 47, clWhite);
    TCanvas canvas(fast), other(fast), plainCanvas(plain);
    struct Block {
        int left, top, size, cols, rows;
    };
    const Block blocks[] = {{6, 6, 6, 8, 6}, {6, 6, 6, 9, 7}, {-3, 2, 5, 14, 10}, {4, 4, 3, 3, 2}};
    std::vector<uint32_t> pixels;
    TBitmap saved = fast;
    for (int step = 0; step < 3000 && !HasFailure(); ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        int what = static_cast<int>(random() % 20);
        if (what == 0) {  // a rectangle from elsewhere on both
            TRect rect{static_cast<int>(random() % 70) - 5, static_cast<int>(random() % 50) - 5, 0, 0};
            rect.Right = rect.Left + static_cast<int>(random() % 20);
            rect.Bottom = rect.Top + static_cast<int>(random() % 20);
            TColor colour = static_cast<TColor>(random());
            (random() % 2 ? canvas : other).SetBrushColor(colour);
            plainCanvas.SetBrushColor(colour);
            canvas.BrushColor() == colour ? canvas.FillRect(rect) : other.FillRect(rect);
            plainCanvas.FillRect(rect);
        } else if (what == 1) {  // keep a copy, or put one back on both
            if (random() % 2) {
                saved = fast;
            } else {
                fast = saved;
                plain = saved;
            }
        } else {
            const Block& block = blocks[what < 16 ? 0 : what - 16];
            const int total = block.cols * block.rows;
            pixels.resize(total);
            // Few changes, many, or all; now and then a fill cut short.
            int changes = static_cast<int>(random() % 3 == 0 ? random() % (total + 1) : random() % 4);
            for (int i = 0; i < changes; ++i) pixels[random() % total] = 0xFF000000u | 0x10305u * (random() % 4);
            int count = random() % 10 == 0 ? static_cast<int>(random() % (total + 1)) : total;
            (what % 7 == 3 ? other : canvas)
                .FillCells(block.left, block.top, block.size, block.cols, block.rows, pixels.data(), count);
            for (int k = 0; k < count; ++k) {
                int column = k / block.rows, row = k % block.rows;
                uint32_t p = pixels[k];  // 0xFFRRGGBB back to $00BBGGRR
                plainCanvas.SetBrushColor(static_cast<TColor>((p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16));
                TRect rect{block.left + column * block.size, block.top + row * block.size, 0, 0};
                rect.Right = rect.Left + block.size;
                rect.Bottom = rect.Top + block.size;
                plainCanvas.FillRect(rect);
            }
        }
        int differing = 0;
        for (int y = 0; y < fast.Height(); ++y)
            for (int x = 0; x < fast.Width(); ++x) differing += (fast.Pixel(x, y) & 0xFFFFFF) != (plain.Pixel(x, y) & 0xFFFFFF);
        ASSERT_EQ(differing, 0);
    }
}

}  // namespace
