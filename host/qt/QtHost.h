// The real window: Qt Widgets bring the toolkit's components to life.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "toolkit/Forms.h"

// Where the screen saver shows the picture: a full-screen window of its own,
// a window handed over by its X id, or the screen's root window.
struct SaverWindow {
    enum class Kind { Own, Handed, Root };
    Kind kind = Kind::Own;
    unsigned long id = 0;  // of a handed window
    std::string display;   // the X display's name, as -display gave it (empty: $DISPLAY)
};

class QtHost : public THost {
public:
    QtHost(int& argc, char** argv);
    ~QtHost() override;

    void AdoptForm(TApplication& application, TForm& form) override;
    void Run(TForm& mainForm) override;
    void ShowErrorBox(const std::string& caption, const std::string& text, std::function<void()> closed) override;
    std::optional<double> PersonsClockMs() const override;

    // Full screen: only the picture, scaled crisp by a whole factor, on
    // black; called again, back to the designed window as it was. F11 in the
    // window, and F11 or Esc in full screen, call it.
    void ToggleFullScreen();
    // Before Run: start in full screen.
    void StartFullScreen();
    // Before Run: run as a screen saver, showing only the scaled picture in
    // `window`, with errors written once each to standard error instead of
    // report boxes.
    void ShowAsSaver(SaverWindow window);
    // Before Run: full screen and the saver draw their frame rate.
    void ShowFrameRate(bool show);
    // Before the forms: the timers run `speed` times as fast as their
    // intervals say (their ticks, and so the pictures, are the same).
    void SetSpeed(double speed);

    // The top-level widget showing `form`, for tests that look at it.
    class QWidget* WindowOf(const TForm& form) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
