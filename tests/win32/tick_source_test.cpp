// The tick source: ticks arrive as messages on this thread, one waiting at a
// time per timer, and none of a stopped or restarted timer gets through.
#include <gtest/gtest.h>

#include "host/win32/TickSource.h"

namespace {

constexpr UINT kTick = WM_APP + 1;

class Ticks : public testing::Test {
protected:
    Ticks() : window(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {}
    ~Ticks() override { ::DestroyWindow(window); }

    // The ticks waiting in the queue now, taken out; those Take accepts.
    int Waiting(TickSource& source, int* accepted = nullptr)
    {
        int count = 0;
        MSG message;
        while (::PeekMessageW(&message, window, kTick, kTick, PM_REMOVE)) {
            ++count;
            if (accepted && source.Take(message.wParam, message.lParam)) ++*accepted;
        }
        return count;
    }

    // Waits up to `ms` for a tick to be waiting. The tests wait for the first
    // tick this way rather than sleeping a set time: a loaded machine may
    // start the timer's thread late.
    bool TickWithin(DWORD ms)
    {
        MSG message;
        const DWORD start = ::GetTickCount();
        while (::GetTickCount() - start < ms) {
            if (::PeekMessageW(&message, window, kTick, kTick, PM_NOREMOVE)) return true;
            ::Sleep(1);
        }
        return false;
    }

    HWND window;
};

TEST_F(Ticks, OneWaitsWhileTheThreadIsBusy)
{
    TickSource source(window, kTick);
    source.Start(0, 5);
    ASSERT_TRUE(TickWithin(5000));
    ::Sleep(200);  // forty intervals more pass with nobody taking ticks
    int accepted = 0;
    EXPECT_EQ(Waiting(source, &accepted), 1);
    EXPECT_EQ(accepted, 1);
    // Taken: the next one comes.
    EXPECT_TRUE(TickWithin(2000));
}

TEST_F(Ticks, EachTimerHasItsOwn)
{
    TickSource source(window, kTick);
    source.Start(0, 5);
    source.Start(3, 5);
    ASSERT_TRUE(TickWithin(5000));
    ::Sleep(200);
    MSG message;
    int seen[4] = {};
    while (::PeekMessageW(&message, window, kTick, kTick, PM_REMOVE))
        if (source.Take(message.wParam, message.lParam)) ++seen[message.wParam];
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[3], 1);
    EXPECT_FALSE(source.Running(1));
}

TEST_F(Ticks, NoneOfAStoppedTimerIsDelivered)
{
    TickSource source(window, kTick);
    source.Start(0, 5);
    ASSERT_TRUE(TickWithin(5000));
    source.Stop(0);
    EXPECT_FALSE(source.Running(0));
    int accepted = 0;
    EXPECT_EQ(Waiting(source, &accepted), 1);  // posted before the stop
    EXPECT_EQ(accepted, 0);
    ::Sleep(100);
    EXPECT_EQ(Waiting(source), 0);
}

TEST_F(Ticks, ATickOfAnEarlierStartIsDropped)
{
    TickSource source(window, kTick);
    source.Start(0, 5);
    ASSERT_TRUE(TickWithin(5000));
    source.Start(0, 1000);  // restarted: the waiting tick is stale
    int accepted = 0;
    EXPECT_EQ(Waiting(source, &accepted), 1);
    EXPECT_EQ(accepted, 0);
    EXPECT_TRUE(source.Running(0));
}

}  // namespace
