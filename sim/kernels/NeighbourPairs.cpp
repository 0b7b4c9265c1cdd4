// The neighbour step two cells at a time, in two lanes of doubles.
//
// Two cells of a column at once, rows r and r + 1 (lanes 0 and 1): their
// neighbours lie in rows r - 1 to r + 2 of the columns left and right, none
// shared, so the two running sums are independent of each other.
//
// Doubles give the extended results wherever an extended sum of two doubles
// is exact, for then rounding it to double is the one rounding a double sum
// makes. A sum of two doubles whose binary exponents differ by at most 10
// is exact in 64 bits (its bits span at most 53 + 10 + 1 of them), and so
// are the running sums of terms that all lie within a factor 2^9 of each
// other: every one is a multiple of the smallest term's ulp and below 2^64
// of them. With every velocity +1 or -1 the terms are the neighbours'
// values, exactly; the quarter of a sum of terms that are not tiny is
// exact. Where the terms lie further apart, each sum is checked against its
// own term instead. Pairs where any of this fails, or where a result overflows, are
// left to StepCell, cell by cell. Each lane's arithmetic is IEEE double
// arithmetic rounded to nearest, without fused multiply-adds, on every
// target; the minimum and maximum are the ones toolkit/kernels/TwoLanes.h
// spells out.

#include "sim/kernels/NeighbourPairs.h"

#include <cfloat>
#include <cmath>

#include "sim/NeighbourSum.h"
#include "toolkit/FloatMath.h"
#include "toolkit/kernels/TwoLanes.h"

namespace {

using namespace two_lanes;

bool AllVelocitiesUnit(const FieldState& state)
{
    const Doubles2 one = All(1);
    for (int32_t c = 0; c < state.Cols; ++c) {
        const double* column = state.Velocity[c];
        Masks2 unit = AllTrue();
        int32_t r = 0;
        for (; r + 2 <= state.Rows; r += 2) unit &= Abs(Load(column + r)) == one;
        if (!Both(unit) || (r < state.Rows && std::fabs(column[r]) != 1)) return false;
    }
    return true;
}

// Going down a column, the neighbour rows r + 1 and r + 2 of one pair are
// rows r - 1 and r of the next, so their values and velocities (as this
// pair reversed them) are carried over in registers rather than stored and
// loaded again; a fallback stores them first.
template <bool flow>
class ColumnPairs {
public:
    ColumnPairs(const FieldState& state)
        : ceiling(All(state.Ceiling)), bias(All(state.Bias)),
          absBias(All(std::fabs(state.Bias)))
    {
    }

    // Steps the cells of column c (neighbours left and right) from row 1 up
    // to the last pair whose neighbour rows do not wrap; returns the first
    // row left to do.
    int32_t Step(FieldState& state, int32_t c, int32_t left, int32_t right) const
    {
        const int32_t rows = state.Rows;
        const double *aLeft = state.FieldA[left], *aRight = state.FieldA[right];
        double *vLeft = state.Velocity[left], *vRight = state.Velocity[right], *aHere = state.FieldA[c];
        int32_t r = 1;
        Doubles2 a1 = Load(aLeft + r - 1), a3 = Load(aRight + r - 1);
        Doubles2 v1 = Load(vLeft + r - 1), v3 = Load(vRight + r - 1);
        for (; r + 2 < rows; r += 2) {
            Doubles2 a2 = Load(aLeft + r + 1), a4 = Load(aRight + r + 1);
            Doubles2 v2 = Load(vLeft + r + 1), v4 = Load(vRight + r + 1);
            Doubles2 s1, s2, s3, s4, result;
            Exactness exactness = Pair(a1, a2, a3, a4, v1, v2, v3, v4, Load(aHere + r), s1, s2, s3, s4, result);
            if (exactness == kAll) {
                Store(vLeft + r - 1, Flip(v1, s1));
                Store(vRight + r - 1, Flip(v3, s3));
                Store(aHere + r, result);
                v1 = Flip(v2, s2), v3 = Flip(v4, s4);
            } else if (exactness == kSumsOnly) {
                // The sums and reversals hold; each cell's new value takes the
                // extended rule, cell r's reversals and value before cell r + 1's.
                Store(vLeft + r - 1, v1);
                Store(vRight + r - 1, v3);
                const Doubles2 flipped[4] = {Flip(v1, s1), Flip(v2, s2), Flip(v3, s3), Flip(v4, s4)};
                double* const targets[4] = {vLeft + r - 1, vLeft + r + 1, vRight + r - 1, vRight + r + 1};
                double sums[2];
                Store(sums, s4);
                for (int lane = 0; lane < 2; ++lane) {
                    for (int term = 0; term < 4; ++term)
                        targets[term][lane] = flipped[term][lane];
                    Extended amount = Extended(sums[lane]) * 0.25 + state.Bias;
                    aHere[r + lane] = StoreDouble(flow ? amount : aHere[r + lane] + amount);
                }
                v1 = flipped[1], v3 = flipped[3];
            } else {
                Store(vLeft + r - 1, v1);
                Store(vRight + r - 1, v3);
                bool flowing = flow;
                StepCell(state, c, r, left, right, flowing);
                StepCell(state, c, r + 1, left, right, flowing);
                v1 = Load(vLeft + r + 1), v3 = Load(vRight + r + 1);
            }
            a1 = a2, a3 = a4;
        }
        Store(vLeft + r - 1, v1);
        Store(vRight + r - 1, v3);
        return r;
    }

    // One cell, any row, the same way: both lanes hold it. Returns false,
    // having written nothing, where doubles do not give it exactly.
    bool StepOne(FieldState& state, int32_t c, int32_t r, int32_t left, int32_t right) const
    {
        const int32_t rows = state.Rows;
        const int32_t up = r == 0 ? rows - 1 : r - 1, down = r == rows - 1 ? 0 : r + 1;
        double *aLeft = state.FieldA[left], *aRight = state.FieldA[right];
        double *vLeft = state.Velocity[left], *vRight = state.Velocity[right];
        Doubles2 v1 = All(vLeft[up]), v2 = All(vLeft[down]);
        Doubles2 v3 = All(vRight[up]), v4 = All(vRight[down]);
        Doubles2 s1, s2, s3, s4, result;
        if (Pair(All(aLeft[up]), All(aLeft[down]), All(aRight[up]), All(aRight[down]),
                 v1, v2, v3, v4, All(state.FieldA[c][r]), s1, s2, s3, s4, result) != kAll)
            return false;
        vLeft[up] = Flip(v1, s1)[0];
        vLeft[down] = Flip(v2, s2)[0];
        vRight[up] = Flip(v3, s3)[0];
        vRight[down] = Flip(v4, s4)[0];
        state.FieldA[c][r] = result[0];
        return true;
    }

private:
    // The two cells' sums, new value and whether doubles gave them exactly.
    enum Exactness { kAll, kSumsOnly, kNone };

    // Inlined into both callers even where the build does not inline by
    // itself (-O2): a call per pair costs about a third of the step.
    [[gnu::always_inline]] Exactness Pair(Doubles2 a1, Doubles2 a2, Doubles2 a3, Doubles2 a4, Doubles2 v1, Doubles2 v2,
                                          Doubles2 v3, Doubles2 v4, Doubles2 old, Doubles2& s1, Doubles2& s2, Doubles2& s3,
                                          Doubles2& s4, Doubles2& result) const
    {
        const Doubles2 zero = All(0);
        // Terms within a factor 2^9 of each other, not tiny, not huge.
        Doubles2 lo = Min(Min(Abs(a1), Abs(a2)), Min(Abs(a3), Abs(a4)));
        Doubles2 hi = Max(Max(Abs(a1), Abs(a2)), Max(Abs(a3), Abs(a4)));
        Masks2 ok = (hi <= lo * 0x1p9) & (lo >= 0x1p-960) & (hi <= 0x1p1020);

        Doubles2 t2 = v2 * a2, t3 = v3 * a3, t4 = v4 * a4;
        s1 = zero + v1 * a1;
        s2 = s1 + t2;
        s3 = s2 + t3;
        s4 = s3 + t4;
        if (!Both(ok)) {
            // Terms far apart in size (a value near 0 among larger ones): each
            // sum is still exact when it and its term are near, or either is
            // 0, and the sums stay clear of the extremes.
            auto exact = [&](Doubles2 sum, Doubles2 term) { return Near(sum, term) | (sum == zero) | (term == zero); };
            Doubles2 largest = Max(Max(Abs(s2), Abs(s3)), Max(Abs(s4), hi));
            ok = exact(s1, t2) & exact(s2, t3) & exact(s3, t4);
            ok &= (largest <= 0x1p1020) & ((Abs(s4) >= 0x1p-1020) | (s4 == zero));
        }
        if (!Both(ok)) return kNone;
        Doubles2 quarter = s4 * 0.25;

        if constexpr (flow) {
            // Bias plus the quarter, exact in 64 bits when near, or when the quarter is 0.
            ok &= Near(quarter, bias) | (quarter == zero);
            result = quarter + bias;
        } else {
            // The amount: the quarter alone when Bias is below half its
            // 64-bit ulp, or quarter plus Bias when that is exact in doubles.
            Masks2 big = (Abs(quarter) >= absBias * 0x1p65) & (quarter != zero);
            Doubles2 sum = quarter + bias;
            Doubles2 back = sum - quarter;
            Doubles2 error = (quarter - (sum - back)) + (bias - back);
            Doubles2 amount = Select(big, quarter, sum);
            ok &= big | (error == zero);
            ok &= Near(old, amount) | (old == zero) | (amount == zero);
            result = old + amount;
        }
        ok &= Abs(result) <= DBL_MAX;  // no overflow
        return Both(ok) ? kAll : kSumsOnly;
    }

    // |a| and |b| within 2^10 of each other: exponents at most 10 apart.
    static Masks2 Near(Doubles2 a, Doubles2 b) { return (Abs(a) <= Abs(b) * 0x1p10) & (Abs(b) <= Abs(a) * 0x1p10); }

    // Reverses the velocity where the sum left [0, Ceiling]. The sums are
    // never -0 (0 + -0 is +0), so below 0 is the sign bit.
    Doubles2 Flip(Doubles2 v, Doubles2 sum) const
    {
        const Masks2 out = (ceiling < sum) | Bits(sum);
        return FromBits(Bits(v) ^ (out & INT64_MIN));
    }

    Doubles2 ceiling, bias, absBias;
};

// Each a whole step, kept out of line: inlined into StepNeighbourPairs, the
// flow-on step ran about a tenth slower.
template <bool flow>
[[gnu::noinline]] void StepAll(FieldState& state)
{
    const int32_t cols = state.Cols, rows = state.Rows;
    const ColumnPairs<flow> columnPairs(state);
    for (int32_t c = 0; c < cols; ++c) {
        // The grid is a torus: column -1 is the last and column Cols is 0.
        const int32_t left = c == 0 ? cols - 1 : c - 1, right = c == cols - 1 ? 0 : c + 1;
        // The first and last rows, whose neighbour rows wrap, one at a time.
        if (!columnPairs.StepOne(state, c, 0, left, right)) StepCell(state, c, 0, left, right, flow);
        for (int32_t r = columnPairs.Step(state, c, left, right); r < rows; ++r)
            if (!columnPairs.StepOne(state, c, r, left, right)) StepCell(state, c, r, left, right, flow);
    }
}

}  // namespace

bool StepNeighbourPairs(FieldState& state, bool flow)
{
    // Pairs need distinct neighbour columns and rows, and unit velocities
    // (which stay so: the step only reverses them).
    if (state.Cols < 3 || state.Rows < 4 || !AllVelocitiesUnit(state)) return false;
    flow ? StepAll<true>(state) : StepAll<false>(state);
    return true;
}
