// A host without a display: timers run on a virtual clock that moves only
// when told to, the picture stays in memory, and error reports are kept as
// text. Tests and the replay tool drive the real window through it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/Forms.h"

class HeadlessHost : public THost {
public:
    // `session` stands in for the event loop: Run hands it the main form.
    explicit HeadlessHost(std::function<void(TForm&)> session = {}) : session(std::move(session)) {}

    void AdoptForm(TApplication& application, TForm& form) override;
    void Run(TForm& mainForm) override;
    void ShowErrorBox(const std::string& caption, const std::string& text, std::function<void()> closed) override;

    // What a person does. A click on a disabled form is lost, as on screen.
    void Click(TButton& button);
    void Click(TCheckBox& box);
    void Type(TEdit& edit, const std::string& text);

    // Moves the clock by `ms`: every active timer ticks each time its
    // countdown ends within that span, in order of time (lower timer first
    // at equal times), and each tick starts a fresh countdown. The clock
    // cannot pass 2^64 - 1 ms: a larger span throws std::overflow_error, and
    // a countdown that would end beyond that never ends.
    void Advance(uint64_t ms);
    // Delivers one tick now, as if it fell due; the clock does not move.
    void Tick(TTimer& timer);
    uint64_t Now() const { return now; }
    // Called after every tick delivered, by Advance or Tick, with its timer.
    void AfterEachTick(std::function<void(TTimer&)> hook) { afterTick = std::move(hook); }

    // Reports shown so far: their caption and text.
    struct Report {
        std::string Caption, Text;
    };
    const std::vector<Report>& Reports() const { return reports; }
    // Shown reports count is unbounded in a long run; tests may forget them.
    void ClearReports() { reports.clear(); }
    // From now on every report shown goes to `listener` as it is shown,
    // instead of being kept in Reports().
    void ForwardReports(std::function<void(const Report&)> listener) { reportListener = std::move(listener); }

    // By default a report box is dismissed at once. Held, it stays up until
    // DismissReport, as a person might leave it.
    void HoldReports(bool hold) { holdReports = hold; }
    bool ReportUp() const { return static_cast<bool>(pendingClose); }
    void DismissReport();
    // As if a person watched the window: the virtual clock is their clock,
    // so reports are held back for a moment after each is dismissed.
    void WatchAsPerson(bool watch) { watchedByPerson = watch; }
    std::optional<double> PersonsClockMs() const override;

private:
    struct Countdown {
        TTimer* Timer;
        std::optional<uint64_t> Due;  // none: ends after the clock's last millisecond
    };
    void Deliver(const std::function<void()>& handler);
    void Restart(Countdown& countdown);
    Countdown* Next(uint64_t until);
    Countdown& CountdownOf(TTimer& timer);

    std::function<void(TForm&)> session;
    TApplication* application = nullptr;
    TForm* form = nullptr;
    std::vector<Countdown> countdowns;
    uint64_t now = 0;
    std::function<void(TTimer&)> afterTick;
    std::vector<Report> reports;
    std::function<void(const Report&)> reportListener;
    bool holdReports = false;
    bool watchedByPerson = false;
    std::function<void()> pendingClose;
};
