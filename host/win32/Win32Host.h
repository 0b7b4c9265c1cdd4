// The window on Windows: the Win32 API brings the toolkit's components to
// life. The form is a top-level window with native push buttons, check box
// and edit box at their designed places (Tab goes through them in their tab
// order), the picture is painted crisp by PicturePainter, the timers tick
// through TickSource, and the exception report is a MessageBox. Per-monitor
// DPI aware: at 150 % or 200 % the layout and the font scale, and the
// picture's pixels become blocks of the same factor.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/Forms.h"

class Win32Host : public THost {
public:
    Win32Host();
    ~Win32Host() override;

    void AdoptForm(TApplication& application, TForm& form) override;
    void Run(TForm& mainForm) override;
    void ShowErrorBox(const std::string& caption, const std::string& text, std::function<void()> closed) override;
    std::optional<double> PersonsClockMs() const override;

    // Before the forms: the timers run `speed` times as fast as their
    // intervals say (their ticks, and so the pictures, are the same).
    void SetSpeed(double speed);
    // Before Run: start in full screen.
    void StartFullScreen();
    // Full screen: only the picture, scaled crisp by a whole factor, on
    // black, over the whole monitor; called again, back to the window. F11
    // in the window, and F11 or Esc in full screen, call it.
    void ToggleFullScreen();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
