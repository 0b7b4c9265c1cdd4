// States at the designed size (a 601 x 457 picture of 6-pixel cells) for
// the benchmarks, and a running program on the headless host for whole ticks.
#pragma once

#include "app/FieldState.h"
#include "app/Unit1.h"
#include "host/headless/HeadlessHost.h"
#include "sim/RandomSource.h"

inline FieldState DesignedState()
{
    FieldState state;
    state.Allocate(601, 457, 6);
    state.Ceiling = 1000.0;
    state.Bias = 10.0;
    return state;
}

// The program as it starts: one draw discarded, then the window created.
struct BenchSession {
    BenchSession() : application(host, "verdigris")
    {
        random.Next();
        form = &application.CreateForm<TForm1>(random);
    }

    HeadlessHost host;
    RandomSource random;
    TApplication application;
    TForm1* form = nullptr;
};
