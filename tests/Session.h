// A running program on the headless host, started as the real one starts:
// one draw of the random source discarded, then the window created.
#pragma once

#include "app/Unit1.h"
#include "host/headless/HeadlessHost.h"

struct Session {
    Session() : application(host, "verdigris") { random.Next(); form = &application.CreateForm<TForm1>(random); }

    const FieldState& Fields() const { return form->Fields(); }
    // The picture area as shown, as 0xRRGGBB.
    uint32_t Shown(int x, int y) const { return PictureArea(form->Image1, clBtnFace).Pixel(x, y) & 0xFFFFFF; }
    std::vector<std::string> ReportTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& report : host.Reports()) texts.push_back(report.Text);
        return texts;
    }

    HeadlessHost host;
    RandomSource random;
    TApplication application;
    TForm1* form = nullptr;
};

// A small state for rules tested by hand: Cols x Rows cells, zero-filled.
inline FieldState SmallState(int32_t cols, int32_t rows)
{
    FieldState state;
    state.Allocate(cols, rows, 1);
    state.Ceiling = 1000.0;
    state.Bias = 10.0;
    return state;
}
