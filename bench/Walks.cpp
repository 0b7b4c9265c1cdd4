// Walk throughput at lengths 10^3 to 10^7, in steps per second.
#include <benchmark/benchmark.h>

#include <chrono>

#include "BenchState.h"
#include "sim/LineWalkers.h"
#include "sim/RandomWalk.h"

namespace {

// The steps a random walk from (c, r) takes before it leaves the grid or
// runs out: its path depends on the draws alone, so a copy of the random
// source taken before the walk retraces it.
int64_t StepsTaken(RandomSource random, const FieldState& fields, int32_t c, int32_t r, int32_t steps)
{
    int64_t taken = 0;
    while (taken < steps && c >= 0 && c < fields.Cols && r >= 0 && r < fields.Rows) {
        c += random.Next() % 3 - 1;
        r += random.Next() % 3 - 1;
        ++taken;
    }
    return taken;
}

// "Frac" walks from the centre. A walk ends when it leaves the grid, a few
// thousand steps in, so longer lengths mostly repeat the same work: the
// figure that counts is the steps actually taken per second.
void BM_RandomWalk(benchmark::State& state)
{
    const auto length = static_cast<int32_t>(state.range(0));
    FieldState fields = DesignedState();
    RandomSource random;
    SeedFields(fields, random);
    int64_t taken = 0;
    // Timed by hand around the walk alone: counting its steps is not timed.
    for (auto _ : state) {
        RandomSource before = random;
        auto start = std::chrono::steady_clock::now();
        RandomWalk(fields, random, fields.Cols / 2, fields.Rows / 2, length);
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        taken += StepsTaken(before, fields, fields.Cols / 2, fields.Rows / 2, length);
    }
    state.SetItemsProcessed(taken);
    state.counters["steps"] = benchmark::Counter(static_cast<double>(taken), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RandomWalk)->RangeMultiplier(10)->Range(1000, 10'000'000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One "Line" walker: the torus keeps it on the grid, so it runs its full length.
void BM_DirectedWalk(benchmark::State& state)
{
    const auto length = static_cast<int32_t>(state.range(0));
    FieldState fields = DesignedState();
    RandomSource random;
    SeedFields(fields, random);
    fields.WalkerX[0] = fields.Cols / 2;
    fields.WalkerY[0] = fields.Rows / 2;
    for (auto _ : state) DirectedWalk(fields, random, 0, length, StartingHeading(random));
    state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(BM_DirectedWalk)->RangeMultiplier(10)->Range(1000, 10'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace
