// A running program on the headless host, started as the real one starts:
// one draw of the random source discarded, then the window created.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <iomanip>
#include <stdexcept>

#include "app/Unit1.h"
#include "host/headless/HeadlessHost.h"

struct Session {
    Session() : application(host, "verdigris")
    {
        random.Next();
        form = &application.CreateForm<TForm1>(random);
    }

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

// A fresh random source moved on to the first place where its next draws
// satisfy `wanted`, which may draw as many values as it likes from a copy.
template <class Wanted>
RandomSource SourceWhere(Wanted wanted)
{
    RandomSource source;
    for (int skipped = 0; skipped < 100000; ++skipped, source.Next()) {
        RandomSource probe = source;
        if (wanted(probe)) return source;
    }
    throw std::logic_error("no place in the random sequence gives the wanted draws");
}

// How many draws took the random source from `from` to `to`: the first count
// after which both give the same next four draws. -1 if more than `limit`.
inline int DrawsBetween(RandomSource from, const RandomSource& to, int limit = 10000000)
{
    for (int draws = 0; draws <= limit; ++draws, from.Next()) {
        RandomSource a = from, b = to;
        bool same = true;
        for (int i = 0; i < 4 && same; ++i) same = a.Next() == b.Next();
        if (same) return draws;
    }
    return -1;
}

// Two grids of cols x rows cells, compared bit by bit.
inline testing::AssertionResult SameCells(const Grid& actual, const Grid& expected, int32_t cols, int32_t rows)
{
    for (int32_t c = 0; c < cols; ++c)
        for (int32_t r = 0; r < rows; ++r)
            if (std::bit_cast<uint64_t>(actual[c][r]) != std::bit_cast<uint64_t>(expected[c][r]))
                return testing::AssertionFailure() << std::setprecision(17) << "cell " << c << "," << r << " is "
                                                   << actual[c][r] << ", expected " << expected[c][r];
    return testing::AssertionSuccess();
}
