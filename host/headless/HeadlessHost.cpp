/*
 * Keeps one countdown per adopted timer and plays them on a counter of milliseconds. Advance
 * repeatedly takes the earliest countdown due, sets the clock to that moment and lets Tick run the
 * handler and restart the countdown. Clicks and ticks go through the application's Dispatch, so a
 * form must be adopted before either is used.
 */
#include "host/headless/HeadlessHost.h"

#include <limits>
#include <stdexcept>

void HeadlessHost::AdoptForm(TApplication& app, TForm& adopted)
{
    application = &app;
    // The first form adopted is the one whose Enabled() decides whether input counts.
    if (!form) form = &adopted;
    for (TComponent* component : adopted.Components()) {
        if (auto* timer = dynamic_cast<TTimer*>(component)) {
            countdowns.push_back({timer, 0});
            size_t index = countdowns.size() - 1;
            // The hook keeps an index, not a reference: a later push_back may move the entries.
            timer->SetHostHook([this, index] { Restart(countdowns[index]); });
            Restart(countdowns.back());
        }
    }
}

void HeadlessHost::Run(TForm& mainForm)
{
    if (session) session(mainForm);
}

void HeadlessHost::ShowErrorBox(const std::string& caption, const std::string& text, std::function<void()> closed)
{
    if (reportListener)
        reportListener({caption, text});
    else
        reports.push_back({caption, text});
    if (holdReports)
        pendingClose = std::move(closed);
    else
        closed();
}

void HeadlessHost::DismissReport()
{
    if (!pendingClose) return;
    auto closed = std::move(pendingClose);
    // Cleared before the call, because closed() may lead to another held report, whose callback
    // must not be wiped.
    pendingClose = nullptr;
    closed();
}

std::optional<double> HeadlessHost::PersonsClockMs() const
{
    if (!watchedByPerson) return std::nullopt;
    return static_cast<double>(now);
}

void HeadlessHost::Deliver(const std::function<void()>& handler) { application->Dispatch(handler); }

void HeadlessHost::Click(TButton& button)
{
    if (form->Enabled()) Deliver([&] { button.Click(); });
}

void HeadlessHost::Click(TCheckBox& box)
{
    if (form->Enabled()) Deliver([&] { box.Click(); });
}

void HeadlessHost::Type(TEdit& edit, const std::string& text)
{
    if (form->Enabled()) edit.TextEdited(text);
}

void HeadlessHost::Restart(Countdown& countdown)
{
    const uint64_t interval = countdown.Timer->Interval();
    // Compared by subtraction, since now + interval could wrap round to an early time.
    if (interval <= std::numeric_limits<uint64_t>::max() - now)
        countdown.Due = now + interval;
    else
        countdown.Due.reset();
}

HeadlessHost::Countdown* HeadlessHost::Next(uint64_t until)
{
    Countdown* next = nullptr;
    // The strict < keeps the earlier entry when two are due together.
    for (Countdown& countdown : countdowns)
        if (countdown.Timer->Active() && countdown.Due && *countdown.Due <= until &&
            (!next || *countdown.Due < *next->Due))
            next = &countdown;
    return next;
}

HeadlessHost::Countdown& HeadlessHost::CountdownOf(TTimer& timer)
{
    for (Countdown& countdown : countdowns)
        if (countdown.Timer == &timer) return countdown;
    throw std::logic_error("timer " + timer.Name() + " belongs to no adopted form");
}

void HeadlessHost::Tick(TTimer& timer)
{
    Countdown& countdown = CountdownOf(timer);
    Deliver([&] { timer.Tick(); });
    // Restarted after the handler, so an interval it changed counts from now.
    Restart(countdown);
    if (afterTick) afterTick(timer);
}

// From 0, timers of 30 and 50 ms under Advance(100) tick at 30, 50, 60, 90 and 100.
void HeadlessHost::Advance(uint64_t ms)
{
    if (ms > std::numeric_limits<uint64_t>::max() - now) throw std::overflow_error("virtual clock overflow");
    const uint64_t until = now + ms;
    while (Countdown* next = Next(until)) {
        now = *next->Due;
        Tick(*next->Timer);
    }
    now = until;
}
