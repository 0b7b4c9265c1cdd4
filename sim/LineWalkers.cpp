#include "sim/LineWalkers.h"

#include <cmath>
#include <numbers>

#include "app/Unit1.h"
#include "sim/Deposit.h"
#include "toolkit/CosineSine.h"
#include "toolkit/FloatMath.h"
#include "view/Display.h"

namespace {

constexpr Extended kPi = std::numbers::pi_v<Extended>;

// -1, 0 or +1: the heading's component counts once it is at least a half.
[[maybe_unused]] int32_t StepAlong(Extended component)
{
    using std::fabs;
    int32_t step = fabs(component) >= 0.5 ? 1 : 0;
    return component < 0 ? -step : step;
}

// The turn's constants: its first term t * pi * 0.1 for the ten draws,
// worked out once with the same operations and precision as the step
// would, and pi / 2. Each is kept as a double and its (exact) double
// remainder: adding the two in extended precision gives the constant back
// exactly, in two plain loads instead of one slow 80-bit load.
struct Turns {
    Turns()
    {
        for (int t = 0; t < 10; ++t) Split(t * kPi * kOneTenth, high[t], low[t]);
        Split(kPi / 2, halfPiHigh, halfPiLow);
    }
    static void Split(Extended value, double& high, double& low)
    {
        high = static_cast<double>(value);
        low = static_cast<double>(value - high);
    }
    Extended operator[](uint32_t t) const { return Extended(high[t]) + low[t]; }
    Extended HalfPi() const { return Extended(halfPiHigh) + halfPiLow; }

    double high[10], low[10], halfPiHigh, halfPiLow;
};
const Turns kTurns;

// The turn by the rule: extended intermediates, rounded to single.
[[gnu::noinline]] float ExtendedTurn(uint32_t t, float heading)
{
    return StoreSingle(kTurns[t] + (Extended(heading) - kTurns.HalfPi()));
}

// The same turn, in doubles where that provably gives the same float.
// With A = the extended t * pi * 0.1, P = the extended pi / 2 and a, p
// their doubles, the double result D = a + (h - p) and the extended
// E = A + (h - P) each round a sum a few units away: |D - E| stays below
// 2^-52 * (|h| + 7). Rounding to single is monotonic, so when D less and
// D plus a slack 16 times that bound round to the same float, E does too.
// Otherwise (D near a rounding boundary, or a near cancellation to about
// 0, where floats are dense) the extended rule decides.
[[gnu::always_inline]] inline float Turn(uint32_t t, float heading)
{
    const double h = heading;
    const double turned = kTurns.high[t] + (h - kTurns.halfPiHigh);
    const double slack = (std::fabs(h) + 8) * 0x1p-48;
    const float below = static_cast<float>(turned - slack), above = static_cast<float>(turned + slack);
    if (below == above) [[likely]]
        return static_cast<float>(turned);  // between the two, so the same float
    return ExtendedTurn(t, heading);
}

// Torus wrap of a coordinate that moved by at most one cell from [0, count).
int32_t WrapStep(int32_t i, int32_t count)
{
    if (i < 0) return i + count;
    return i == count ? 0 : i;
}

// Every decision boundary of the move (where a component's sign changes or
// its size passes a half) lies at a multiple of 30 degrees, so the sector
// of 30 degrees the heading lies in decides the move. Sector s spans s to
// s + 1 times pi / 6; its move, from s = 0 counterclockwise:
constexpr HeadingMove kSectorMoves[12] = {{1, 0},  {1, 1},   {0, 1},  {0, 1},  {-1, 1}, {-1, 0},
                                          {-1, 0}, {-1, -1}, {0, -1}, {0, -1}, {1, -1}, {1, 0}};

// The sector comes from |h| * 6 / pi in doubles: below 2^28 the product is
// within 2^-23 of the exact multiple, so a fraction at least 2^-20 from 0
// and from 1 has the exact multiple's sector. Headings nearer
// a boundary (0 among them), and larger ones, take the cosine and sine
// themselves.
constexpr double kSixOverPi = 6 / std::numbers::pi;
constexpr double kMargin = 0x1p-20;

// The move by the cosine and sine themselves (where the arithmetic is our
// own, by their exact steps).
[[gnu::noinline]] HeadingMove MoveByCosineAndSine(float heading)
{
#if VERDIGRIS_EXTENDED_IS_SOFT
    const HalfSteps steps = HalfStepsOf(heading);
    return {steps.cosine, steps.sine};
#else
    return {StepAlong(std::cos(Extended(heading))), StepAlong(std::sin(Extended(heading)))};
#endif
}

// The sector's move; below 0 the sector counts down from 11, as floor(-n - f)
// is -n - 1.
HeadingMove MoveOfSector(int32_t whole, float heading)
{
    const int32_t sector = whole % 12;
    return kSectorMoves[heading < 0 ? 11 - sector : sector];
}

[[gnu::always_inline]] inline HeadingMove SectorMove(float heading)
{
    const double sectors = std::fabs(double(heading)) * kSixOverPi;
    if (sectors < 0x1p28) {
        const auto whole = static_cast<int32_t>(sectors);
        const double fraction = sectors - whole;
        if (fraction > kMargin && fraction < 1 - kMargin) [[likely]]
            return MoveOfSector(whole, heading);
        // At a multiple of 90 degrees the move is the same on both sides (the
        // component that changes sign is below a half either way), and the
        // walk's headings, multiples of 0.1 pi give or take their rounding,
        // come near those often and near the others never.
        if ((fraction < 0.5 ? whole : whole + 1) % 3 == 0) return MoveOfSector(whole, heading);
    }
    return MoveByCosineAndSine(heading);
}

// Adds the velocity to a walker's cell and clamps it to [0, ceiling].
void Deposit(double& cell, double velocity, double ceiling)
{
    double sum = DepositSum(velocity, cell);
    if (sum < 0) sum = 0;
    if (sum >= ceiling) sum = ceiling;
    cell = sum;
}

}  // namespace

HeadingMove MoveAlong(float heading) { return SectorMove(heading); }

float TurnHeading(uint32_t t, float heading) { return Turn(t, heading); }

void Decay(FieldState& state)
{
    for (int32_t c = 0; c < state.Cols; ++c) {
        for (int32_t r = 0; r < state.Rows; ++r) {
            state.FieldA[c][r] = state.FieldA[c][r] * 0.5;
            state.FieldB[c][r] = state.FieldB[c][r] * 0.5;
        }
    }
}

float StartingHeading(RandomSource& random) { return StoreSingle((random.Next() % 10) * 2 * kPi * kOneTenth); }

// The heading's turns depend on the draws alone, and the deposits on the
// moves alone, so the turns run a few steps ahead of the deposits: the
// turn's chain of operations then overlaps the moves and deposits
// instead of waiting for them. Started on the grid, a walker stays on it
// (the grid is a torus), so the walk makes all its steps and all its draws;
// only a deposit that overflows (a velocity far from +1 or -1) stops it
// early, and then the draws are made again up to that step.
void DirectedWalk(FieldState& state, RandomSource& random, int k, int32_t steps, float heading)
{
    // Both grids hold their columns one after another, so a cell's value and
    // velocity share one index.
    double* const cells = (k == 0 ? state.FieldA : state.FieldB)[0];
    const double* const velocities = state.Velocity[0];
    const int32_t cols = state.Cols, rows = state.Rows;
    const double ceiling = state.Ceiling;
    int32_t& walkerX = state.WalkerX[k];
    int32_t& walkerY = state.WalkerY[k];
    int32_t x = walkerX, y = walkerY;
    if (steps <= 0 || x < 0 || x >= cols || y < 0 || y >= rows) return;

    constexpr int32_t kAhead = 16;  // a power of two
    HeadingMove ahead[kAhead];
    RandomSource draws = random;  // a local copy stays in a register
    int32_t turned = 0;
    for (; turned < steps && turned < kAhead; ++turned) {
        heading = Turn(draws.Next() % 10, heading);
        ahead[turned] = SectorMove(heading);
    }
    int32_t step = 0;
    try {
        for (; step < steps; ++step) {
            const int32_t at = x * rows + y;
            Deposit(cells[at], velocities[at], ceiling);
            HeadingMove move = ahead[step & (kAhead - 1)];
            if (turned < steps) {  // refills the slot just read
                heading = Turn(draws.Next() % 10, heading);
                ahead[turned & (kAhead - 1)] = SectorMove(heading);
                ++turned;
            }
            x = WrapStep(x + move.dx, cols);
            y = WrapStep(y + move.dy, rows);
        }
    } catch (...) {
        walkerX = x, walkerY = y;
        for (int32_t i = 0; i < step; ++i) random.Next();
        throw;
    }
    random = draws;
    walkerX = x, walkerY = y;
}

void TForm1::Button4Click(TObject*)
{
    SeedFields(State(), Random);
    WalkerX[0] = Cols / 2;
    WalkerY[0] = Rows / 2;
    WalkerX[1] = Cols / 4;
    WalkerY[1] = Rows / 4;
    Timer4.SetEnabled(!Timer4.Enabled());
}

void TForm1::Timer4Timer(TObject*)
{
    Decay(State());
    LineStep();
    ScanAndStoreRange();
    PaintFields(State(), Image1.Canvas());
}

void TForm1::LineStep()
{
    float heading = StartingHeading(Random);
    DirectedWalk(State(), Random, 0, StrToInt(eMaxLength.Text()), heading);
    DirectedWalk(State(), Random, 1, StrToInt(eMaxLength.Text()), heading);
}
