// Ten minutes on the virtual clock with all four timers running: the flow
// schedule flipping, a stretch with the schedule stopped and "Flow" off so
// that "Start" overflows, and the walk length moving through good, bad, zero
// and huge texts. Nothing may crash, only the known errors may be reported,
// and nothing may be reallocated or pile up.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "Session.h"

namespace {

struct WalkText {
    const char* text;
    bool fails;  // not an integer by the conversion rule
};

// Each phase lasts seven "Line" ticks (1.4 s).
constexpr WalkText kWalkTexts[] = {
    {"50", false}, {"abc", true},         {"0", false},         {"2147483647", false}, {"7", false},
    {"", true},    {"-3", false},         {"$1F", false},       {" 12 ", true},        {"2147483648", true},
    {"1", false},  {"2147483647", false}, {"$123456789", true}, {"  300", false},
};
constexpr int kBlocksPerPhase = 7;
constexpr uint64_t kBlock = 200;                          // Timer4's interval: one "Line" tick per block
constexpr int kBlocks = 10 * 60 * 1000 / kBlock;          // ten minutes
constexpr int kFlowOffFrom = 1500, kFlowOffUntil = 1575;  // 300 s to 315 s

const std::set<std::string> kFaults = {"Floating point overflow.", "Invalid floating point operation.",
                                       "Floating point division by zero."};

// Where the grids and the picture live; none of it may move during the run.
struct Storage {
    const double *fieldA, *fieldALast, *fieldB, *velocity;
    const TBitmap* picture;
    const uint32_t* pixels;
    size_t components;

    static Storage Of(const TForm1& form)
    {
        const FieldState& f = form.Fields();
        const TBitmap* picture = form.Image1.Picture();
        return {f.FieldA[0],
                f.FieldA[f.Cols - 1],
                f.FieldB[0],
                f.Velocity[0],
                picture,
                picture ? picture->Scanline(0) : nullptr,
                form.Components().size()};
    }
    bool operator==(const Storage&) const = default;
};

TEST(Soak, TenMinutesOfAllFourTimersWithChangingFlowAndWalkLength)
{
    Session s;
    TForm1& form = *s.form;
    s.host.Click(form.Button1);      // "Start"
    s.host.Click(form.Button2);      // "Flow toggle"
    s.host.Click(form.Button3);      // "Frac"
    s.host.Click(form.Button4);      // "Line": it ticks at the end of every block below
    std::optional<Storage> storage;  // taken once the first paint has created the picture
    const int32_t cols = s.Fields().Cols, rows = s.Fields().Rows;

    std::map<std::string, size_t> reported;
    size_t mostReportsInABlock = 0;
    for (int block = 0; block < kBlocks; ++block) {
        const WalkText& walk = kWalkTexts[(block / kBlocksPerPhase) % std::size(kWalkTexts)];
        if (block == kFlowOffFrom) {
            s.host.Click(form.Button2);                            // stop the schedule
            if (form.CBFlow.Checked()) s.host.Click(form.CBFlow);  // and leave "Flow" off
        }
        if (block == kFlowOffUntil) s.host.Click(form.Button2);  // restart it

        // A "Line" tick ends each block. With a walk length of 2^31 - 1 it
        // would run 2^32 steps on the torus (minutes), so the huge length is
        // in the box only between "Line" ticks; the "Frac" walk it drives
        // ends at the grid's edge.
        s.host.Type(form.eMaxLength, walk.text);
        if (std::string(walk.text) == "2147483647") {
            s.host.Advance(kBlock - 10);
            s.host.Type(form.eMaxLength, "50");
            s.host.Advance(10);
        } else {
            s.host.Advance(kBlock);
        }

        mostReportsInABlock = std::max(mostReportsInABlock, s.host.Reports().size());
        for (const auto& report : s.host.Reports()) {
            EXPECT_EQ(report.Caption, "verdigris");
            bool conversion =
                walk.fails && report.Text == "'" + std::string(walk.text) + "' is not a valid integer value.";
            if (!conversion && !kFaults.count(report.Text))
                ADD_FAILURE() << "at " << s.host.Now() << " ms: unexpected report \"" << report.Text << "\"";
            ++reported[conversion ? "conversion" : report.Text];
        }
        s.host.ClearReports();

        ASSERT_TRUE(form.Enabled());
        if (!storage) storage = Storage::Of(form);
        ASSERT_TRUE(Storage::Of(form) == *storage) << "storage moved at " << s.host.Now() << " ms";
    }
    EXPECT_EQ(s.host.Now(), 10u * 60 * 1000);
    EXPECT_NE(storage->picture, nullptr);

    // Every timer ran to the end, and the known errors did occur.
    EXPECT_TRUE(form.Timer1.Enabled() && form.Timer2.Enabled() && form.Timer3.Enabled() && form.Timer4.Enabled());
    EXPECT_GT(reported["conversion"], 0u);
    EXPECT_GT(reported["Floating point overflow."], 0u);
    // Ticks of 200 ms (20 + 20 + 1 + 1) bound what one block can report.
    EXPECT_LE(mostReportsInABlock, 42u);

    // The state kept its shape: velocities are signs, FieldB stays within the
    // clamp of the walkers, and no fault left an infinity or NaN behind.
    const FieldState& f = s.Fields();
    EXPECT_EQ(f.Cols, cols);
    EXPECT_EQ(f.Rows, rows);
    for (int32_t c = 0; c < cols; ++c) {
        for (int32_t r = 0; r < rows; ++r) {
            ASSERT_TRUE(f.Velocity[c][r] == 1.0 || f.Velocity[c][r] == -1.0) << c << "," << r;
            ASSERT_TRUE(f.FieldB[c][r] >= 0 && f.FieldB[c][r] <= f.Ceiling) << c << "," << r;
            ASSERT_TRUE(std::isfinite(f.FieldA[c][r])) << c << "," << r;
        }
    }
}

}  // namespace
