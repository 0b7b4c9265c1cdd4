// The screen saver's host: the form's timers run as in the window, but the
// form itself is never shown, only its picture: full screen on every
// monitor, crisp at a whole factor on black, until a key, a click or the
// mouse moved past a few pixels; or in a child window filling a preview
// window that Windows hands over, reduced to fit, until that window goes.
// Nobody can close a box there: each distinct error goes once to standard
// error and the modes go on.
#pragma once

#include <windows.h>

#include <memory>

#include "toolkit/Forms.h"

class SaverHost : public THost {
public:
    // Full screen when `preview` is null, else in `preview`'s client area.
    SaverHost(HINSTANCE instance, HWND preview);
    ~SaverHost() override;
    SaverHost(const SaverHost&) = delete;
    SaverHost& operator=(const SaverHost&) = delete;

    void AdoptForm(TApplication& application, TForm& form) override;
    void Run(TForm& mainForm) override;
    void ShowErrorBox(const std::string& caption, const std::string& text, std::function<void()> closed) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
