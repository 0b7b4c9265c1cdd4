// The pieces that run on every tick, at the designed size: the neighbour-sum
// step, the range scan, the painters, and whole ticks of each mode.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BenchState.h"
#include "sim/NeighbourSum.h"
#include "view/Display.h"

namespace {

// With "Flow" off the field overflows near the 846th step; reseed well before.
constexpr int kStepsBetweenSeedings = 400;

void StopIfReported(benchmark::State& state, const BenchSession& session)
{
    if (!session.host.Reports().empty()) state.SkipWithError(session.host.Reports().front().Text.c_str());
}

// A "Start" field after `steps` steps with flow on: values spread as on screen.
FieldState SteppedStartField(int steps)
{
    FieldState fields = DesignedState();
    RandomSource random;
    RandomizeField(fields, random);
    for (int i = 0; i < steps; ++i) NeighbourStep(fields, true);
    ScanRange(fields);
    fields.Range = fields.MinValue - fields.MaxValue;
    return fields;
}

// A "Line" field after `ticks` ticks at walk length 50.
FieldState LineField(int ticks)
{
    BenchSession session;
    session.host.Click(session.form->Button4);
    for (int i = 0; i < ticks; ++i) session.host.Tick(session.form->Timer4);
    return session.form->Fields();
}

void BM_NeighbourStep(benchmark::State& state)
{
    const bool flow = state.range(0) != 0;
    FieldState fields = DesignedState();
    RandomSource random;
    RandomizeField(fields, random);
    int steps = 0;
    for (auto _ : state) {
        if (++steps % kStepsBetweenSeedings == 0) {
            state.PauseTiming();
            RandomizeField(fields, random);
            state.ResumeTiming();
        }
        NeighbourStep(fields, flow);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NeighbourStep)->ArgName("flow")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_ScanRange(benchmark::State& state)
{
    FieldState fields = SteppedStartField(100);
    for (auto _ : state) {
        ScanRange(fields);
        benchmark::DoNotOptimize(fields.MaxValue);
        benchmark::DoNotOptimize(fields.MinValue);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScanRange)->Unit(benchmark::kMicrosecond);

// Painting alternates between two consecutive frames (frames:2), as on
// screen, where nearly every cell changes from tick to tick with "Flow" on;
// frames:1 repaints the same frame, as when the picture stands still.
// Paints `frames` in turn, as many of them as the benchmark's argument says.
template <void (*Paint)(const FieldState&, TCanvas&)>
void PaintFrames(benchmark::State& state, const FieldState (&frames)[2])
{
    const auto count = state.range(0);
    TBitmap picture(601, 457, clWhite);
    TCanvas canvas(picture);
    int64_t frame = 0;
    for (auto _ : state) {
        Paint(frames[frame++ % count], canvas);
        benchmark::ClobberMemory();
    }
}

void BM_PaintField(benchmark::State& state)
{
    const FieldState frames[2] = {SteppedStartField(100), SteppedStartField(101)};
    PaintFrames<PaintField>(state, frames);
}
BENCHMARK(BM_PaintField)->ArgName("frames")->Arg(2)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PaintFields(benchmark::State& state)
{
    const FieldState frames[2] = {LineField(50), LineField(51)};
    PaintFrames<PaintFields>(state, frames);
}
BENCHMARK(BM_PaintFields)->ArgName("frames")->Arg(2)->Arg(1)->Unit(benchmark::kMicrosecond);

// What a repaint cannot go below: the stores alone. A bare memcpy of one
// prepared pixel row into each of the 444 rows the cells cover (x from 6 to
// 593), about 1 MB.
void BM_PaintedBlockCopy(benchmark::State& state)
{
    TBitmap picture(601, 457, clWhite);
    const std::vector<uint32_t> line(588, PixelOf(0x00FF00));
    for (auto _ : state) {
        for (int y = 6; y < 450; ++y) std::memcpy(picture.Scanline(y) + 6, line.data(), line.size() * sizeof line[0]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintedBlockCopy)->Unit(benchmark::kMicrosecond);

// A whole "Start" tick as the timer delivers it: step, scan, range, paint.
void BM_StartTick(benchmark::State& state)
{
    BenchSession session;
    TForm1& form = *session.form;
    session.host.Click(form.Button1);
    if (state.range(0) != 0) session.host.Click(form.CBFlow);
    int ticks = 0;
    for (auto _ : state) {
        if (++ticks % kStepsBetweenSeedings == 0) {
            state.PauseTiming();
            session.host.Click(form.Button1);
            state.ResumeTiming();
        }
        session.host.Tick(form.Timer1);
    }
    StopIfReported(state, session);
}
BENCHMARK(BM_StartTick)->ArgName("flow")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// A mode's tick at the default walk length of 50, the mode switched on by
// its button: "Frac" (walk, scan, paint) and "Line" (decay, both walks, paint).
template <TButton TForm1::*button, TTimer TForm1::*timer>
void ModeTick(benchmark::State& state)
{
    BenchSession session;
    session.host.Click(session.form->*button);
    for (auto _ : state) session.host.Tick(session.form->*timer);
    StopIfReported(state, session);
}

void BM_FracTick(benchmark::State& state) { ModeTick<&TForm1::Button3, &TForm1::Timer3>(state); }
BENCHMARK(BM_FracTick)->Unit(benchmark::kMicrosecond);

void BM_LineTick(benchmark::State& state) { ModeTick<&TForm1::Button4, &TForm1::Timer4>(state); }
BENCHMARK(BM_LineTick)->Unit(benchmark::kMicrosecond);

}  // namespace
