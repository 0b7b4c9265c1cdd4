// Timers that tick on the window's thread, at intervals of whole
// milliseconds kept to the millisecond: a multimedia timer (timeSetEvent,
// with the system's timer resolution raised to 1 ms while any runs) counts
// on a thread of its own and posts one message per tick to a window, where
// the window procedure hands it to Take. Bare WM_TIMER would round every
// interval up to the system tick, 15.6 ms by default.
//
// Ticks are coalesced as Qt's timers coalesce them: at most one is waiting
// in the queue per timer, so a thread kept busy gets one tick when it is free,
// with no catching up. Since they are posted messages, they keep arriving
// while a modal loop (a MessageBox) runs on the thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class TickSource {
public:
    // Ticks go to `window` as `message`: wParam the timer's number, lParam
    // which start of it they belong to.
    TickSource(HWND window, UINT message);
    ~TickSource();
    TickSource(const TickSource&) = delete;
    TickSource& operator=(const TickSource&) = delete;

    // Starts timer `id` (0, 1, ...) afresh: its first tick comes `intervalMs`
    // from now, then one every `intervalMs`. A tick of an earlier start still
    // in the queue is dropped by Take.
    void Start(unsigned id, unsigned intervalMs);
    // Stops timer `id`; a tick of it still in the queue is dropped by Take.
    void Stop(unsigned id);
    bool Running(unsigned id) const;

    // For the window procedure, on `message`: true when the tick is to be
    // delivered (its timer runs, and from the start it belongs to). From
    // here on, the timer may post its next tick.
    bool Take(WPARAM wParam, LPARAM lParam);

private:
    // What a timer's thread reads: set before the multimedia timer starts,
    // apart from `pending`, which both threads change.
    struct Timer {
        HWND window = nullptr;
        UINT message = 0;
        WPARAM id = 0;
        uint32_t start = 0;  // counts the starts, so a stale tick is known
        UINT handle = 0;     // the multimedia timer; 0 when stopped
        std::atomic<bool> pending{false};
    };
    static void CALLBACK Fired(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    Timer* Find(unsigned id) const { return id < timers.size() ? timers[id].get() : nullptr; }

    HWND window;
    UINT message;
    // Never moved once made: the timer threads hold their addresses.
    std::vector<std::unique_ptr<Timer>> timers;
};
