#include "host/win32/TickSource.h"

#include <mmsystem.h>

// The system's timer resolution stays at 1 ms as long as the source lives.
TickSource::TickSource(HWND window, UINT message) : window(window), message(message) { ::timeBeginPeriod(1); }

TickSource::~TickSource()
{
    for (unsigned id = 0; id < timers.size(); ++id) Stop(id);
    ::timeEndPeriod(1);
}

// On the multimedia timer's thread: one message waiting at a time.
void CALLBACK TickSource::Fired(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    auto& timer = *reinterpret_cast<Timer*>(user);
    if (timer.pending.exchange(true)) return;
    if (!::PostMessageW(timer.window, timer.message, timer.id, static_cast<LPARAM>(timer.start)))
        timer.pending = false;  // a full queue: the next tick tries again
}

void TickSource::Start(unsigned id, unsigned intervalMs)
{
    Stop(id);
    while (timers.size() <= id) timers.push_back(std::make_unique<Timer>());
    Timer& timer = *timers[id];
    timer.window = window;
    timer.message = message;
    timer.id = id;
    ++timer.start;
    timer.pending = false;
    // TIME_KILL_SYNCHRONOUS: once timeKillEvent returns, no callback of the
    // timer runs any more.
    timer.handle =
        ::timeSetEvent(intervalMs == 0 ? 1 : intervalMs, 0, &TickSource::Fired, reinterpret_cast<DWORD_PTR>(&timer),
                       TIME_PERIODIC | TIME_CALLBACK_FUNCTION | TIME_KILL_SYNCHRONOUS);
}

void TickSource::Stop(unsigned id)
{
    Timer* timer = Find(id);
    if (!timer || timer->handle == 0) return;
    ::timeKillEvent(timer->handle);
    timer->handle = 0;
}

bool TickSource::Running(unsigned id) const
{
    const Timer* timer = Find(id);
    return timer && timer->handle != 0;
}

bool TickSource::Take(WPARAM wParam, LPARAM lParam)
{
    Timer* timer = Find(static_cast<unsigned>(wParam));
    if (!timer || timer->handle == 0 || static_cast<uint32_t>(lParam) != timer->start) return false;
    timer->pending = false;
    return true;
}
