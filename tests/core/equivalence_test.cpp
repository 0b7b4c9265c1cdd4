// The fast rules against plain ones written here straight from the rule,
// and, where a mode's file has its rule in plain form, against that too:
// whole grids bit for bit, pictures pixel for pixel, the brush, the draws
// made and the point where a fault stops the work.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "Session.h"
#include "sim/LineWalkers.h"
#include "sim/NeighbourSum.h"
#include "sim/RandomWalk.h"
#include "sim/kernels/HeadingTurn.h"
#include "sim/kernels/SectorMove.h"
#include "toolkit/CosineSine.h"
#include "toolkit/FloatMath.h"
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

bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// ---- Painters ---------------------------------------------------------------

// The intensity of v: 255 - ((v - max) * 255) / range with 64-bit-mantissa
// intermediates, truncated toward zero to 64 bits of which the low 32 are
// kept; below 0 paints 0. Zero by zero and 2^63 or more are invalid, any
// other value by zero a division by zero.
int32_t PlainIntensity(double v, double max, double range)
{
    Extended scaled = (Extended(v) - max) * 255;
    if (range == 0) {
        if (scaled == 0) throw EInvalidOp();
        throw EZeroDivide();
    }
    Extended d = 255 - scaled / range;
    using std::fabs;
    if (!(fabs(d) < 0x1p63)) throw EInvalidOp();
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
    // Printed by name, so that test lists read the same on every run and target.
    friend void PrintTo(const ModeRun& run, std::ostream* out) { *out << run.name; }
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

INSTANTIATE_TEST_SUITE_P(
    Modes, PaintedFrames,
    testing::Values(ModeRun{"StartFlow", 1, true, "50", 300}, ModeRun{"StartAccumulating", 1, false, "50", 900},
                    ModeRun{"Frac", 3, false, "50", 300}, ModeRun{"FracLong", 3, false, "100000", 100},
                    ModeRun{"Line", 4, false, "50", 300}, ModeRun{"LineLong", 4, false, "5000", 100}),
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
    friend void PrintTo(const Crafted& crafted, std::ostream* out) { *out << crafted.name; }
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
        double max = p.kind == 1
                         ? 255 * steps[frame % 6]
                         : std::ldexp(1.0 + static_cast<double>(random() % 1000), static_cast<int>(random() % 40) - 20);
        double span = p.kind == 1 ? max : max * (frame % 5 == 4 ? 1e-12 : 1.0 + static_cast<double>(random() % 7));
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

INSTANTIATE_TEST_SUITE_P(Corners, CraftedFields,
                         testing::Values(Crafted{"WithinTheSpan", 601, 457, 6, 601, 457, 0},
                                         Crafted{"IntegerIntensities", 601, 457, 6, 601, 457, 1},
                                         Crafted{"BeyondTheSpan", 601, 457, 6, 601, 457, 2},
                                         Crafted{"HugeValuesFaultMidway", 601, 457, 6, 601, 457, 3},
                                         Crafted{"TinyAndZero", 601, 457, 6, 601, 457, 4},
                                         Crafted{"OddInteriorRows", 100, 57, 6, 100, 57, 2},
                                         Crafted{"ClippedByASmallerPicture", 601, 457, 6, 301, 200, 0},
                                         Crafted{"OneInteriorCell", 9, 9, 3, 9, 9, 3}),
                         [](const testing::TestParamInfo<Crafted>& info) { return std::string(info.param.name); });

// ---- Range scan ---------------------------------------------------------------

// Both extremes start from 0; a value replaces one only when strictly beyond.
TEST(RangeScan, MatchesThePlainScan)
{
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> unit(0, 1);
    const double specials[] = {0.0, -0.0, 1.0, -1.0, DBL_MAX, -DBL_MAX, DBL_MIN, -0x1p-1074, std::nan("")};
    for (int run = 0; run < 2000 && !HasFailure(); ++run) {
        const int32_t cols = 1 + static_cast<int32_t>(random() % 9), rows = 1 + static_cast<int32_t>(random() % 9);
        FieldState f = SmallState(run % 10 == 0 ? 100 : cols, run % 10 == 0 ? 76 : rows);
        for (int c = 0; c < f.Cols; ++c)
            for (int r = 0; r < f.Rows; ++r) {
                double pick = unit(random);
                f.FieldA[c][r] = pick < 0.2   ? specials[random() % std::size(specials)]
                                 : pick < 0.6 ? (unit(random) - (run % 3 == 0 ? 1.0 : 0.3)) * 100
                                              : std::ldexp(unit(random) - 0.5, static_cast<int>(random() % 60) - 30);
            }
        double max = 0, min = 0;
        for (int c = 0; c < f.Cols; ++c)
            for (int r = 0; r < f.Rows; ++r) {
                if (f.FieldA[c][r] > max) max = f.FieldA[c][r];
                if (f.FieldA[c][r] < min) min = f.FieldA[c][r];
            }
        ScanRange(f);
        EXPECT_TRUE(SameBits(f.MaxValue, max)) << f.MaxValue << " not " << max << " in run " << run;
        EXPECT_TRUE(SameBits(f.MinValue, min)) << f.MinValue << " not " << min << " in run " << run;
    }
}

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
            for (int x = 0; x < fast.Width(); ++x)
                differing += (fast.Pixel(x, y) & 0xFFFFFF) != (plain.Pixel(x, y) & 0xFFFFFF);
        ASSERT_EQ(differing, 0);
    }
}

// ---- Walks -------------------------------------------------------------------

// The rules' 64-bit-mantissa type and its pi; the cosine and sine are the
// platform's long double ones (see PlainMove).
constexpr Extended kPi = std::numbers::pi_v<Extended>;

double PlainStore(Extended value)
{
    auto stored = static_cast<double>(value);
    if (std::isinf(stored)) throw EOverflow();
    return stored;
}

// The "Frac" walk: deposit, reverse at the bounds, two draws, no wrap.
void PlainRandomWalk(FieldState& f, RandomSource& random, int32_t c, int32_t r, int32_t steps)
{
    while (!(steps <= 0 || c < 0 || c >= f.Cols || r < 0 || r >= f.Rows)) {
        f.FieldA[c][r] = PlainStore(Extended(f.Velocity[c][r]) + f.FieldA[c][r]);
        if (f.FieldA[c][r] < 0 || f.FieldA[c][r] >= f.Ceiling) f.Velocity[c][r] = -f.Velocity[c][r];
        c = c + (random.Next() % 3) - 1;
        r = r + (random.Next() % 3) - 1;
        steps = steps - 1;
    }
}

// The move: each component's sign where it is at least a half in size. The
// rule's cosine and sine are the x87's, whose steps are those of the exact
// cosine and sine for every float (bench/heading_steps checks all of them
// against HalfStepsOf), so the platform's long double ones, at least as
// precise elsewhere, serve as the plain rule on every target.
// MinGW-w64's long double cosine and sine are less precise: they reduce
// angles past 2^54 inexactly. There the plain rule is the exact sectors,
// which bench/heading_steps holds to glibc's steps for every float.
HeadingMove PlainMove(float heading)
{
#if defined(__MINGW32__)
    const HalfSteps steps = HalfStepsOf(heading);
    return {steps.cosine, steps.sine};
#else
    long double cx = std::cos(static_cast<long double>(heading)), sy = std::sin(static_cast<long double>(heading));
    int32_t dx = std::fabs(cx) >= 0.5L ? 1 : 0, dy = std::fabs(sy) >= 0.5L ? 1 : 0;
    return {cx < 0 ? -dx : dx, sy < 0 ? -dy : dy};
#endif
}

// The turn by draw t: t * pi * 0.1 + (heading - pi / 2), stored as a float.
float PlainTurn(uint32_t t, float heading)
{
    return StoreSingle(Extended(t) * kPi * kOneTenth + (Extended(heading) - kPi / 2));
}

// The "Line" walk: deposit, clamp, turn with extended intermediates stored
// as a float, move by the cosine and sine (as PlainMove), wrap.
void PlainDirectedWalk(FieldState& f, RandomSource& random, int k, int32_t steps, float heading)
{
    Grid& grid = k == 0 ? f.FieldA : f.FieldB;
    int32_t& x = f.WalkerX[k];
    int32_t& y = f.WalkerY[k];
    while (!(steps <= 0 || x < 0 || x >= f.Cols || y < 0 || y >= f.Rows)) {
        grid[x][y] = PlainStore(Extended(f.Velocity[x][y]) + grid[x][y]);
        if (grid[x][y] < 0) grid[x][y] = 0;
        if (grid[x][y] >= f.Ceiling) grid[x][y] = f.Ceiling;
        heading = PlainTurn(random.Next() % 10, heading);
        const auto [dx, dy] = PlainMove(heading);
        x = x + dx;
        if (x < 0) x = x + f.Cols;
        x = x % f.Cols;
        y = y + dy;
        if (y < 0) y = y + f.Rows;
        y = y % f.Rows;
        steps = steps - 1;
    }
}

void ExpectSameGrid(const Grid& fast, const Grid& plain, int32_t cols, int32_t rows, const char* name)
{
    int differing = 0;
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            if (!SameBits(fast[c][r], plain[c][r]) && differing++ < 3)
                ADD_FAILURE() << name << "[" << c << "][" << r << "]: " << fast[c][r] << " not " << plain[c][r];
    EXPECT_EQ(differing, 0) << name;
}

void ExpectSameState(const FieldState& fast, const FieldState& plain)
{
    ExpectSameGrid(fast.FieldA, plain.FieldA, plain.Cols, plain.Rows, "FieldA");
    ExpectSameGrid(fast.FieldB, plain.FieldB, plain.Cols, plain.Rows, "FieldB");
    ExpectSameGrid(fast.Velocity, plain.Velocity, plain.Cols, plain.Rows, "Velocity");
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(fast.WalkerX[k], plain.WalkerX[k]) << "walker " << k;
        EXPECT_EQ(fast.WalkerY[k], plain.WalkerY[k]) << "walker " << k;
    }
}

void ExpectSameDraws(const RandomSource& fast, const RandomSource& plain)
{
    EXPECT_EQ(std::memcmp(&fast, &plain, sizeof fast), 0) << "the random sources have drawn differently";
}

// Grids as the modes leave them, and stranger ones: reversed velocities,
// values at and beyond the ceiling, tiny and huge ones.
FieldState RandomWalkState(std::mt19937_64& random, int32_t cols, int32_t rows)
{
    FieldState f = SmallState(cols, rows);
    std::uniform_real_distribution<double> unit(0, 1);
    const int kind = static_cast<int>(random() % 5);
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            double pick = unit(random);
            for (Grid* grid : {&f.FieldA, &f.FieldB}) {
                double& v = (*grid)[c][r];
                v = kind == 0   ? static_cast<double>(random() % 10) / 10.0
                    : kind == 1 ? std::floor(unit(random) * 1002) - 1
                    : kind == 2 ? std::ldexp(unit(random), -static_cast<int>(random() % 60))
                                : (pick < 0.1   ? 1e300
                                   : pick < 0.2 ? -3.5
                                                : 999.5 + unit(random));
            }
            // Kind 4: a few huge velocities over huge values, whose deposit
            // overflows midway through a walk.
            f.Velocity[c][r] = kind == 4 && pick < 0.02 ? 1.5e308 : random() % 4 == 0 ? -1.0 : 1.0;
            if (kind == 4 && pick < 0.02) f.FieldA[c][r] = f.FieldB[c][r] = 1.5e308;
        }
    return f;
}

struct WalkSize {
    int32_t cols, rows;
    friend void PrintTo(const WalkSize& size, std::ostream* out) { *out << size.cols << " x " << size.rows; }
};

class Walks : public testing::TestWithParam<WalkSize> {};

TEST_P(Walks, RandomWalkMatchesThePlainWalk)
{
    const WalkSize size = GetParam();
    std::mt19937_64 random(7);
    RandomSource fastDraws, plainDraws;
    for (int run = 0; run < 300 && !HasFailure(); ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        FieldState fast = RandomWalkState(random, size.cols, size.rows), plain = fast;
        int32_t c = static_cast<int32_t>(random() % (size.cols + 2)) - 1;
        int32_t r = static_cast<int32_t>(random() % (size.rows + 2)) - 1;
        int32_t steps = run % 10 == 0 ? -static_cast<int32_t>(random() % 3) : static_cast<int32_t>(random() % 20000);
        std::string fault = FaultOf([&] { RandomWalk(fast, fastDraws, c, r, steps); });
        EXPECT_EQ(fault, FaultOf([&] { PlainRandomWalk(plain, plainDraws, c, r, steps); }));
        ExpectSameState(fast, plain);
        ExpectSameDraws(fastDraws, plainDraws);
    }
}

TEST_P(Walks, DirectedWalkMatchesThePlainWalk)
{
    const WalkSize size = GetParam();
    std::mt19937_64 random(8);
    RandomSource fastDraws, plainDraws;
    for (int run = 0; run < 200 && !HasFailure(); ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        FieldState fast = RandomWalkState(random, size.cols, size.rows);
        for (int k = 0; k < 2; ++k) {
            fast.WalkerX[k] = static_cast<int32_t>(random() % size.cols);
            fast.WalkerY[k] = static_cast<int32_t>(random() % size.rows);
        }
        FieldState plain = fast;
        // The starting headings a tick draws, and any float at all: small,
        // near the sector boundaries, huge.
        float heading;
        switch (run % 4) {
        case 0:
            heading = StartingHeading(fastDraws);
            StartingHeading(plainDraws);
            break;
        case 1:
            heading = static_cast<float>(static_cast<double>(random() % 12) * std::numbers::pi / 6);
            break;
        case 2:
            heading = std::ldexp(static_cast<float>(random() % 1000000) - 5e5f, static_cast<int>(random() % 90) - 20);
            break;
        default:
            heading = static_cast<float>(random() % 200000) - 100000.0f;
            break;
        }
        int k = static_cast<int>(random() % 2);
        int32_t steps = run % 10 == 0 ? -static_cast<int32_t>(random() % 3) : static_cast<int32_t>(random() % 20000);
        std::string fault = FaultOf([&] { DirectedWalk(fast, fastDraws, k, steps, heading); });
        EXPECT_EQ(fault, FaultOf([&] { PlainDirectedWalk(plain, plainDraws, k, steps, heading); }));
        ExpectSameState(fast, plain);
        ExpectSameDraws(fastDraws, plainDraws);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Walks,
                         testing::Values(WalkSize{100, 76}, WalkSize{7, 5}, WalkSize{1, 1}, WalkSize{2, 3}),
                         [](const testing::TestParamInfo<WalkSize>& info) {
                             return std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows);
                         });

// A long "Line" walk at the designed size, whose heading drifts far from 0.
TEST(Walks, LongDirectedWalkMatchesThePlainWalk)
{
    std::mt19937_64 random(9);
    FieldState fast = RandomWalkState(random, 100, 76);
    fast.WalkerX[0] = 50;
    fast.WalkerY[0] = 38;
    FieldState plain = fast;
    RandomSource fastDraws, plainDraws;
    DirectedWalk(fast, fastDraws, 0, 3'000'000, 0.0f);
    PlainDirectedWalk(plain, plainDraws, 0, 3'000'000, 0.0f);
    ExpectSameState(fast, plain);
    ExpectSameDraws(fastDraws, plainDraws);
}

// ---- The heading's move -------------------------------------------------------

// The walk's move, the mode's rule and the plain move all agree.
bool SameMove(float h)
{
    HeadingMove fast = SectorMove(h), rule = MoveByRule(h), plain = PlainMove(h);
    return fast.dx == plain.dx && fast.dy == plain.dy && rule.dx == plain.dx && rule.dy == plain.dy;
}

// Runs same(headingAt(i)) for i in [0, count) on every core; returns how
// many failed and the first failing float.
struct SweepResult {
    long failures = 0;
    float first = 0;
};

SweepResult Sweep(int64_t count, const std::function<float(int64_t)>& headingAt, bool (*same)(float) = SameMove)
{
    std::atomic<long> failures{0};
    std::atomic<int64_t> next{0};
    std::atomic<uint32_t> first{0};
    auto work = [&] {
        constexpr int64_t kChunk = 1 << 14;
        for (int64_t start; (start = next.fetch_add(kChunk)) < count;) {
            for (int64_t i = start; i < std::min(count, start + kChunk); ++i) {
                float h = headingAt(i);
                if (!same(h)) {
                    uint32_t bits;
                    std::memcpy(&bits, &h, sizeof bits);
                    if (failures++ == 0) first = bits;
                }
            }
        }
    };
    std::vector<std::thread> threads(std::max(1u, std::min(16u, std::thread::hardware_concurrency())));
    for (auto& thread : threads) thread = std::thread(work);
    for (auto& thread : threads) thread.join();
    SweepResult result;
    result.failures = failures;
    uint32_t bits = first;
    std::memcpy(&result.first, &bits, sizeof bits);
    return result;
}

// A well-mixed 64-bit value for each index (splitmix64).
uint64_t Mixed(uint64_t i)
{
    uint64_t z = i * 0x9E3779B97F4A7C15u + 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

float FloatOfBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The float `offset` floats above f (below for a negative offset), counting
// across zero.
float Step(float f, int64_t offset)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    int64_t ordered = bits >> 31 ? -static_cast<int64_t>(bits & 0x7FFFFFFF) : static_cast<int64_t>(bits);
    ordered += offset;
    return FloatOfBits(ordered < 0 ? static_cast<uint32_t>(-ordered) | 0x80000000u : static_cast<uint32_t>(ordered));
}

// The nearest float to k * pi / 6, stepped by `offset` floats.
float NearBoundary(int64_t k, int offset) { return Step(static_cast<float>(Extended(k) * kPi / 6), offset); }

// The move is decided by the heading's 30-degree sector where that is safe;
// these sweeps show it matches the long double cosine and sine.
TEST(HeadingMove, MatchesTheCosineAndSineNearEveryBoundaryUpTo64)
{
    // k * pi / 6 up to 64 in size, and 4096 floats on each side.
    constexpr int kSide = 4096, kBoundaries = 122;
    SweepResult result = Sweep((2 * kBoundaries + 1) * (2 * kSide + 1), [](int64_t i) {
        int64_t k = i / (2 * kSide + 1) - kBoundaries;
        return NearBoundary(k, static_cast<int>(i % (2 * kSide + 1)) - kSide);
    });
    EXPECT_EQ(result.failures, 0) << "first at " << result.first;
}

TEST(HeadingMove, MatchesTheCosineAndSineAcrossEveryBinadeUpTo64)
{
    // Every 257th float from 0 up to 64 (bits 0x42800000), both signs: every
    // binade, with mantissas spread over all their residues.
    constexpr int64_t kTop = 0x42800000, kStride = 257;
    SweepResult result = Sweep(2 * (kTop / kStride + 1), [](int64_t i) {
        auto bits = static_cast<uint32_t>((i / 2) * kStride);
        return FloatOfBits(i % 2 ? bits | 0x80000000u : bits);
    });
    EXPECT_EQ(result.failures, 0) << "first at " << result.first;
}

TEST(HeadingMove, MatchesTheCosineAndSineBesideLargeBoundaries)
{
    // Both floats beside k * pi / 6 for every k up to 2^18, and for random k
    // up to 2^29, past the last one decided by its sector, both signs.
    constexpr int64_t kEvery = 1 << 18, kRandom = 1 << 20;
    SweepResult result = Sweep(4 * (kEvery + kRandom), [](int64_t i) {
        int64_t n = i / 4;
        int64_t k = n < kEvery ? n : static_cast<int64_t>(Mixed(static_cast<uint64_t>(n)) % (int64_t{1} << 29));
        return NearBoundary(i % 2 ? -k : k, (i / 2) % 2 ? 1 : -1);
    });
    EXPECT_EQ(result.failures, 0) << "first at " << result.first;
}

TEST(HeadingMove, MatchesTheCosineAndSineForAnyFloat)
{
    // Random finite floats of every size, tiny to huge.
    SweepResult result = Sweep(1 << 21, [](int64_t i) {
        auto bits = static_cast<uint32_t>(Mixed(static_cast<uint64_t>(i)));
        float h = FloatOfBits(bits);
        return std::isfinite(h) ? h : 0.0f;
    });
    EXPECT_EQ(result.failures, 0) << "first at " << result.first;
    for (float h : {0.0f, -0.0f, FLT_MIN, -FLT_MIN, 0x1p-40f, 0x1p24f, -0x1p24f, 0x1p25f, FLT_MAX, -FLT_MAX})
        EXPECT_TRUE(SameMove(h)) << h;
}

// ---- The heading's turn --------------------------------------------------------

// All ten turns of h give the float the extended rule gives, bit for bit,
// by the walk's turn and by the mode's rule.
bool SameTurns(float h)
{
    for (uint32_t t = 0; t < 10; ++t) {
        float fast = Turn(t, h), rule = TurnByRule(t, h), plain = PlainTurn(t, h);
        const uint32_t plainBits = std::bit_cast<uint32_t>(plain);
        if (std::bit_cast<uint32_t>(fast) != plainBits || std::bit_cast<uint32_t>(rule) != plainBits) return false;
    }
    return true;
}

// The turn runs in doubles where that is safe; these sweeps show it gives
// the extended rule's float, where doubles alone would not every time.
TEST(HeadingTurn, MatchesTheExtendedRuleAcrossEveryBinadeUpTo2To26)
{
    // Every 61st float up to 2^26 in size (bits 0x4C800000), both signs:
    // the headings a walk reaches, with mantissas spread over all residues.
    constexpr int64_t kTop = 0x4C800000, kStride = 61;
    SweepResult result = Sweep(
        2 * (kTop / kStride + 1),
        [](int64_t i) {
            auto bits = static_cast<uint32_t>((i / 2) * kStride);
            return FloatOfBits(i % 2 ? bits | 0x80000000u : bits);
        },
        SameTurns);
    EXPECT_EQ(result.failures, 0) << "first at " << result.first;
}

TEST(HeadingTurn, MatchesTheExtendedRuleWhereTheTurnCancelsTheHeading)
{
    // Floats beside (0.5 - 0.1 t) pi, where a turn brings the heading to
    // about 0 and floats are densest, and beside those plus whole turns.
    constexpr int kSide = 1 << 16;
    SweepResult result = Sweep(
        10 * 5 * (2 * kSide + 1),
        [](int64_t i) {
            int64_t t = i / (5 * (2 * kSide + 1)), turns = (i / (2 * kSide + 1)) % 5 - 2;
            float target = static_cast<float>((Extended(0.5) - kOneTenth * t) * kPi + turns * 2 * kPi);
            return Step(target, static_cast<int>(i % (2 * kSide + 1)) - kSide);
        },
        SameTurns);
    EXPECT_EQ(result.failures, 0) << "first at " << result.first;
}

TEST(HeadingTurn, MatchesTheExtendedRuleForAnyFloat)
{
    SweepResult result = Sweep(
        1 << 22,
        [](int64_t i) {
            float h = FloatOfBits(static_cast<uint32_t>(Mixed(static_cast<uint64_t>(i) + (1u << 30))));
            return std::isfinite(h) ? h : 0.0f;
        },
        SameTurns);
    EXPECT_EQ(result.failures, 0) << "first at " << result.first;
    for (float h : {0.0f, -0.0f, FLT_MIN, -FLT_MIN, 0x1p24f, -0x1p24f, 1e30f, -1e30f}) EXPECT_TRUE(SameTurns(h)) << h;
}

// ---- Neighbour step ------------------------------------------------------------

// One in-place step: each cell's running sum of its four diagonal
// neighbours, each term stored as a double, reversing a neighbour whose term
// took the sum out of [0, Ceiling]; then a quarter of the sum plus Bias,
// as the cell's value or added to it.
void PlainNeighbourStep(FieldState& f, bool flow)
{
    for (int c = 0; c < f.Cols; ++c) {
        for (int r = 0; r < f.Rows; ++r) {
            double sum = 0;
            for (int dc : {-1, +1}) {
                for (int dr : {-1, +1}) {
                    int n = c + dc, m = r + dr;
                    if (n == -1) n = f.Cols - 1;
                    if (n == f.Cols) n = 0;
                    if (m == -1) m = f.Rows - 1;
                    if (m == f.Rows) m = 0;
                    sum = PlainStore(sum + Extended(f.Velocity[n][m]) * f.FieldA[n][m]);
                    if (sum > f.Ceiling || sum < 0) f.Velocity[n][m] = -f.Velocity[n][m];
                }
            }
            Extended amount = Extended(sum) * 0.25 + f.Bias;
            f.FieldA[c][r] = PlainStore(flow ? amount : f.FieldA[c][r] + amount);
        }
    }
}

// Steps both ways from the same state and compares everything, fault
// included; the mode's own rule, on a copy, must give the same.
void StepBoth(FieldState& fast, FieldState& plain, bool flow)
{
    FieldState byRule = plain;
    std::string fastFault = FaultOf([&] { NeighbourStep(fast, flow); });
    std::string plainFault = FaultOf([&] { PlainNeighbourStep(plain, flow); });
    std::string ruleFault = FaultOf([&] { NeighbourStepByRule(byRule, flow); });
    EXPECT_EQ(fastFault, plainFault);
    ExpectSameState(fast, plain);
    SCOPED_TRACE("by the mode's rule");
    EXPECT_EQ(ruleFault, plainFault);
    ExpectSameState(byRule, plain);
}

// "Start" as it runs: seeded, then stepped with the flow on or off, toggled
// now and then, through the overflow and the ticks that keep meeting it.
struct StepRun {
    const char* name;
    int32_t cols, rows;
    int flowPattern;  // 0 off, 1 on, 2 toggled every 37 steps, 3 on 30 of every 31
    int steps;
    friend void PrintTo(const StepRun& run, std::ostream* out) { *out << run.name; }
};

class NeighbourSteps : public testing::TestWithParam<StepRun> {};

TEST_P(NeighbourSteps, MatchThePlainStep)
{
    const StepRun& p = GetParam();
    FieldState fast = SmallState(p.cols, p.rows);
    RandomSource seeding;
    RandomizeField(fast, seeding);
    FieldState plain = fast;
    for (int step = 0; step < p.steps && !HasFailure(); ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        bool flow =
            p.flowPattern == 1 || (p.flowPattern == 2 && step / 37 % 2 == 1) || (p.flowPattern == 3 && step % 31 != 0);
        StepBoth(fast, plain, flow);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, NeighbourSteps,
                         testing::Values(StepRun{"DesignedFlowOn", 100, 76, 1, 400},
                                         StepRun{"DesignedFlowOffThroughTheOverflow", 100, 76, 0, 900},
                                         StepRun{"DesignedToggled", 100, 76, 2, 600},
                                         StepRun{"DesignedMostlyOn", 100, 76, 3, 900}, StepRun{"OddRows", 9, 7, 2, 900},
                                         StepRun{"ThreeByThree", 3, 3, 2, 900}, StepRun{"TwoByTwo", 2, 2, 2, 900},
                                         StepRun{"OneColumn", 1, 5, 2, 900}, StepRun{"TwoRows", 6, 2, 2, 900},
                                         StepRun{"FourRows", 5, 4, 0, 900}),
                         [](const testing::TestParamInfo<StepRun>& info) { return std::string(info.param.name); });

// Stranger fields: zeros, tiny and huge values, sums that cancel, values
// whose terms lie far apart in size, velocities other than +1 and -1, and
// sums near the overflow, with a Bias and Ceiling of other sizes too.
TEST(NeighbourSteps, StrangeFieldsMatchThePlainStep)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int run = 0; run < 400 && !HasFailure(); ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const int32_t cols = 3 + static_cast<int32_t>(random() % 12), rows = 3 + static_cast<int32_t>(random() % 12);
        FieldState fast = SmallState(cols, rows);
        const int kind = run % 7;
        fast.Bias = kind == 5 ? std::ldexp(unit(random), static_cast<int>(random() % 200) - 100) : 10.0;
        fast.Ceiling = kind == 5 ? std::ldexp(unit(random), static_cast<int>(random() % 40)) : 1000.0;
        for (int c = 0; c < cols; ++c)
            for (int r = 0; r < rows; ++r) {
                double pick = unit(random);
                double& v = fast.FieldA[c][r];
                switch (kind) {
                case 0:
                    v = pick < 0.2 ? 0.0 : std::floor(unit(random) * 100) / 100;
                    break;
                case 1:
                    v = std::ldexp(unit(random) - 0.3, static_cast<int>(random() % 120) - 60);
                    break;
                case 2:
                    v = pick < 0.5 ? 1.0 + std::ldexp(unit(random), -30) : -1.0;
                    break;  // cancelling sums
                case 3:
                    v = std::ldexp(unit(random), 1000 + static_cast<int>(random() % 24));
                    break;  // near overflow
                case 4:
                    v = std::ldexp(unit(random) - 0.5, -1074 + static_cast<int>(random() % 60));
                    break;
                case 6:  // values that overflow when the amount is added
                    v = pick < 0.3 ? 1.7e308 + unit(random) * 5e306 : std::ldexp(0.75 + unit(random) / 4, 1020);
                    break;
                default:
                    v = std::ldexp(unit(random) - 0.5, static_cast<int>(random() % 2000) - 1000);
                    break;
                }
                fast.Velocity[c][r] = run % 11 == 10 ? unit(random) * 3 - 1.5 : random() % 3 == 0 ? -1.0 : 1.0;
            }
        FieldState plain = fast;
        for (int step = 0; step < 3 && !HasFailure(); ++step) StepBoth(fast, plain, kind != 6 && (run + step) % 2 == 0);
    }
}

}  // namespace
