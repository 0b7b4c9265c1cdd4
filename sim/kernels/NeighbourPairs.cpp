// The neighbour step two cells at a time, in SSE2 lanes.
//
// Two cells of a column at once, rows r and r + 1 (SSE2 lanes 0 and 1): their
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
// arithmetic rounded to nearest, without fused multiply-adds, and each
// intrinsic gives x86's result on every target (toolkit/kernels/Sse2.h).

#include "sim/kernels/NeighbourPairs.h"

#include <cfloat>
#include <cmath>

#include "sim/NeighbourSum.h"
#include "toolkit/FloatMath.h"
#include "toolkit/kernels/Sse2.h"

namespace {

bool AllVelocitiesUnit(const FieldState& state)
{
    const __m128d sign = _mm_set1_pd(-0.0), one = _mm_set1_pd(1);
    for (int32_t c = 0; c < state.Cols; ++c) {
        const double* column = state.Velocity[c];
        __m128d unit = _mm_cmpeq_pd(one, one);
        int32_t r = 0;
        for (; r + 2 <= state.Rows; r += 2)
            unit = _mm_and_pd(unit, _mm_cmpeq_pd(_mm_andnot_pd(sign, _mm_loadu_pd(column + r)), one));
        if (_mm_movemask_pd(unit) != 3 || (r < state.Rows && std::fabs(column[r]) != 1)) return false;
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
        : ceiling(_mm_set1_pd(state.Ceiling)), bias(_mm_set1_pd(state.Bias)),
          absBias(_mm_set1_pd(std::fabs(state.Bias)))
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
        __m128d a1 = _mm_loadu_pd(aLeft + r - 1), a3 = _mm_loadu_pd(aRight + r - 1);
        __m128d v1 = _mm_loadu_pd(vLeft + r - 1), v3 = _mm_loadu_pd(vRight + r - 1);
        for (; r + 2 < rows; r += 2) {
            __m128d a2 = _mm_loadu_pd(aLeft + r + 1), a4 = _mm_loadu_pd(aRight + r + 1);
            __m128d v2 = _mm_loadu_pd(vLeft + r + 1), v4 = _mm_loadu_pd(vRight + r + 1);
            __m128d s1, s2, s3, s4, result;
            Exactness exactness = Pair(a1, a2, a3, a4, v1, v2, v3, v4, _mm_loadu_pd(aHere + r), s1, s2, s3, s4, result);
            if (exactness == kAll) {
                _mm_storeu_pd(vLeft + r - 1, Flip(v1, s1));
                _mm_storeu_pd(vRight + r - 1, Flip(v3, s3));
                _mm_storeu_pd(aHere + r, result);
                v1 = Flip(v2, s2), v3 = Flip(v4, s4);
            } else if (exactness == kSumsOnly) {
                // The sums and reversals hold; each cell's new value takes the
                // extended rule, cell r's reversals and value before cell r + 1's.
                _mm_storeu_pd(vLeft + r - 1, v1);
                _mm_storeu_pd(vRight + r - 1, v3);
                const __m128d flipped[4] = {Flip(v1, s1), Flip(v2, s2), Flip(v3, s3), Flip(v4, s4)};
                double* const targets[4] = {vLeft + r - 1, vLeft + r + 1, vRight + r - 1, vRight + r + 1};
                double sums[2];
                _mm_storeu_pd(sums, s4);
                for (int lane = 0; lane < 2; ++lane) {
                    for (int term = 0; term < 4; ++term)
                        targets[term][lane] = lane == 0 ? _mm_cvtsd_f64(flipped[term])
                                                        : _mm_cvtsd_f64(_mm_unpackhi_pd(flipped[term], flipped[term]));
                    Extended amount = Extended(sums[lane]) * 0.25 + state.Bias;
                    aHere[r + lane] = StoreDouble(flow ? amount : aHere[r + lane] + amount);
                }
                v1 = flipped[1], v3 = flipped[3];
            } else {
                _mm_storeu_pd(vLeft + r - 1, v1);
                _mm_storeu_pd(vRight + r - 1, v3);
                bool flowing = flow;
                StepCell(state, c, r, left, right, flowing);
                StepCell(state, c, r + 1, left, right, flowing);
                v1 = _mm_loadu_pd(vLeft + r + 1), v3 = _mm_loadu_pd(vRight + r + 1);
            }
            a1 = a2, a3 = a4;
        }
        _mm_storeu_pd(vLeft + r - 1, v1);
        _mm_storeu_pd(vRight + r - 1, v3);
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
        __m128d v1 = _mm_set1_pd(vLeft[up]), v2 = _mm_set1_pd(vLeft[down]);
        __m128d v3 = _mm_set1_pd(vRight[up]), v4 = _mm_set1_pd(vRight[down]);
        __m128d s1, s2, s3, s4, result;
        if (Pair(_mm_set1_pd(aLeft[up]), _mm_set1_pd(aLeft[down]), _mm_set1_pd(aRight[up]), _mm_set1_pd(aRight[down]),
                 v1, v2, v3, v4, _mm_set1_pd(state.FieldA[c][r]), s1, s2, s3, s4, result) != kAll)
            return false;
        _mm_storel_pd(vLeft + up, Flip(v1, s1));
        _mm_storel_pd(vLeft + down, Flip(v2, s2));
        _mm_storel_pd(vRight + up, Flip(v3, s3));
        _mm_storel_pd(vRight + down, Flip(v4, s4));
        _mm_storel_pd(state.FieldA[c] + r, result);
        return true;
    }

private:
    // The two cells' sums, new value and whether doubles gave them exactly.
    enum Exactness { kAll, kSumsOnly, kNone };

    // Inlined into both callers even where the build does not inline by
    // itself (-O2): a call per pair costs about a third of the step.
    [[gnu::always_inline]] Exactness Pair(__m128d a1, __m128d a2, __m128d a3, __m128d a4, __m128d v1, __m128d v2,
                                          __m128d v3, __m128d v4, __m128d old, __m128d& s1, __m128d& s2, __m128d& s3,
                                          __m128d& s4, __m128d& result) const
    {
        const __m128d zero = _mm_setzero_pd();
        // Terms within a factor 2^9 of each other, not tiny, not huge.
        __m128d lo = _mm_min_pd(_mm_min_pd(Abs(a1), Abs(a2)), _mm_min_pd(Abs(a3), Abs(a4)));
        __m128d hi = _mm_max_pd(_mm_max_pd(Abs(a1), Abs(a2)), _mm_max_pd(Abs(a3), Abs(a4)));
        __m128d ok =
            _mm_and_pd(_mm_cmple_pd(hi, _mm_mul_pd(lo, _mm_set1_pd(0x1p9))),
                       _mm_and_pd(_mm_cmpge_pd(lo, _mm_set1_pd(0x1p-960)), _mm_cmple_pd(hi, _mm_set1_pd(0x1p1020))));

        __m128d t2 = _mm_mul_pd(v2, a2), t3 = _mm_mul_pd(v3, a3), t4 = _mm_mul_pd(v4, a4);
        s1 = _mm_add_pd(zero, _mm_mul_pd(v1, a1));
        s2 = _mm_add_pd(s1, t2);
        s3 = _mm_add_pd(s2, t3);
        s4 = _mm_add_pd(s3, t4);
        if (_mm_movemask_pd(ok) != 3) {
            // Terms far apart in size (a value near 0 among larger ones): each
            // sum is still exact when it and its term are near, or either is
            // 0, and the sums stay clear of the extremes.
            auto exact = [&](__m128d sum, __m128d term) {
                return _mm_or_pd(Near(sum, term), _mm_or_pd(_mm_cmpeq_pd(sum, zero), _mm_cmpeq_pd(term, zero)));
            };
            __m128d largest = _mm_max_pd(_mm_max_pd(Abs(s2), Abs(s3)), _mm_max_pd(Abs(s4), hi));
            ok = _mm_and_pd(_mm_and_pd(exact(s1, t2), exact(s2, t3)), exact(s3, t4));
            ok = _mm_and_pd(
                ok, _mm_and_pd(_mm_cmple_pd(largest, _mm_set1_pd(0x1p1020)),
                               _mm_or_pd(_mm_cmpge_pd(Abs(s4), _mm_set1_pd(0x1p-1020)), _mm_cmpeq_pd(s4, zero))));
        }
        if (_mm_movemask_pd(ok) != 3) return kNone;
        __m128d quarter = _mm_mul_pd(s4, _mm_set1_pd(0.25));

        if constexpr (flow) {
            // Bias plus the quarter, exact in 64 bits when near, or when the quarter is 0.
            ok = _mm_and_pd(ok, _mm_or_pd(Near(quarter, bias), _mm_cmpeq_pd(quarter, zero)));
            result = _mm_add_pd(quarter, bias);
        } else {
            // The amount: the quarter alone when Bias is below half its
            // 64-bit ulp, or quarter plus Bias when that is exact in doubles.
            __m128d big = _mm_and_pd(_mm_cmpge_pd(Abs(quarter), _mm_mul_pd(absBias, _mm_set1_pd(0x1p65))),
                                     _mm_cmpneq_pd(quarter, zero));
            __m128d sum = _mm_add_pd(quarter, bias);
            __m128d back = _mm_sub_pd(sum, quarter);
            __m128d error = _mm_add_pd(_mm_sub_pd(quarter, _mm_sub_pd(sum, back)), _mm_sub_pd(bias, back));
            __m128d amount = _mm_or_pd(_mm_and_pd(big, quarter), _mm_andnot_pd(big, sum));
            ok = _mm_and_pd(ok, _mm_or_pd(big, _mm_cmpeq_pd(error, zero)));
            ok = _mm_and_pd(
                ok, _mm_or_pd(Near(old, amount), _mm_or_pd(_mm_cmpeq_pd(old, zero), _mm_cmpeq_pd(amount, zero))));
            result = _mm_add_pd(old, amount);
        }
        ok = _mm_and_pd(ok, _mm_cmple_pd(Abs(result), _mm_set1_pd(DBL_MAX)));  // no overflow
        return _mm_movemask_pd(ok) == 3 ? kAll : kSumsOnly;
    }

    static __m128d Abs(__m128d x) { return _mm_andnot_pd(_mm_set1_pd(-0.0), x); }

    // |a| and |b| within 2^10 of each other: exponents at most 10 apart.
    static __m128d Near(__m128d a, __m128d b)
    {
        const __m128d k = _mm_set1_pd(0x1p10);
        return _mm_and_pd(_mm_cmple_pd(Abs(a), _mm_mul_pd(Abs(b), k)), _mm_cmple_pd(Abs(b), _mm_mul_pd(Abs(a), k)));
    }

    // Reverses the velocity where the sum left [0, Ceiling]. The sums are
    // never -0 (0 + -0 is +0), so below 0 is the sign bit.
    __m128d Flip(__m128d v, __m128d sum) const
    {
        __m128d out = _mm_or_pd(_mm_cmplt_pd(ceiling, sum), sum);
        return _mm_xor_pd(v, _mm_and_pd(out, _mm_set1_pd(-0.0)));
    }

    __m128d ceiling, bias, absBias;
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
