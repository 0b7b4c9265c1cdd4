// The application object: creates forms, runs the host's event loop, and
// owns the exception report.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/Controls.h"
#include "toolkit/SysUtils.h"

class TApplication;

// What brings components to life: the Qt window, the browser or the headless
// clock.
class THost {
public:
    virtual ~THost() = default;
    // Called once per form, after its components exist and before OnCreate.
    virtual void AdoptForm(TApplication& application, TForm& form) = 0;
    // Runs the event loop; returns when the main form closes.
    virtual void Run(TForm& mainForm) = 0;
    // Shows a modal error box with a stop icon and an OK button; calls
    // `closed` once the person has dismissed it.
    virtual void ShowErrorBox(const std::string& caption, const std::string& text, std::function<void()> closed) = 0;
    // Milliseconds on a steady clock, where a person closes the report box;
    // none where nobody does (the headless clock, the screen saver), and
    // then reports are never held back (see TApplication).
    virtual std::optional<double> PersonsClockMs() const { return std::nullopt; }
};

// The application's title: the program file's name without folder and
// extension, its first character unchanged and the rest in lower case.
std::string TitleFromProgramPath(const std::string& path);

// The report's text: the message, with a full stop appended when its last
// character sorts after ".".
std::string ReportText(const std::string& message);

class TApplication {
public:
    TApplication(THost& host, std::string title) : host(host), title(std::move(title)) {}

    const std::string& Title() const { return title; }
    TForm* MainForm() const { return forms.empty() ? nullptr : forms.front().get(); }

    void Initialize() {}

    // Creates a form; the first one created is the main form.
    template <class Form, class... Args>
    Form& CreateForm(Args&&... args)
    {
        auto form = std::make_unique<Form>(std::forward<Args>(args)...);
        Form& created = *form;
        forms.push_back(std::move(form));
        host.AdoptForm(*this, created);
        created.DoCreate();
        return created;
    }

    void Run()
    {
        if (TForm* main = MainForm()) host.Run(*main);
    }

    // Runs one event's handler; an error it raises goes to the report.
    void Dispatch(const std::function<void()>& handler);

    // One box at a time: while a report is up, further errors are not shown
    // and the main form stays disabled. For a moment after a person closes
    // the box, errors are not shown either (kHoldBackMs).
    void ShowException(const Exception& error);
    bool ReportShowing() const { return reportShowing; }

    // A mode whose every tick fails would bring its report back the moment
    // OK is pressed, and the window, disabled under the box, could then never
    // be used to stop the mode or correct its text. So for this long after
    // OK, reports are dropped, as they are while a box is up.
    static constexpr double kHoldBackMs = 1000;

private:
    void ReportClosed();
    bool HoldingBack() const;

    THost& host;
    std::string title;
    std::vector<std::unique_ptr<TForm>> forms;
    bool reportShowing = false;
    std::optional<double> reportClosedAt;  // on the host's person's clock
};
