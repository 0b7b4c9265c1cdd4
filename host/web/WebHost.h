// The window on a web page: the browser brings the toolkit's components to
// life. The page's script (WebHost.js) builds one element per component at
// its designed place, runs one interval timer per TTimer and shows the
// exception report as a modal <dialog>; events come back through the
// functions WebHost.cpp exports.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/Forms.h"

class WebHost : public THost {
public:
    void AdoptForm(TApplication& application, TForm& form) override;
    // Shows the window and leaves the event loop to the browser. It does not
    // return: the browser drops the whole call stack, so what the handlers
    // use must outlive it (RunVerdigris keeps the application until the end).
    void Run(TForm& mainForm) override;
    void ShowErrorBox(const std::string& caption, const std::string& text, std::function<void()> closed) override;
    std::optional<double> PersonsClockMs() const override;

    // What the page reports: `id` numbers a component in adoption order.
    void Clicked(int id);
    void Toggled(int id, bool checked);
    void Edited(int id, std::string text);
    void TimerFired(int id);
    void ReportClosed();

private:
    struct Picture {
        int Id;
        TImage* Image;
        std::vector<uint32_t> Rgba;  // the picture as the page's canvas takes it
    };
    void Deliver(const std::function<void()>& handler);
    void ShowPicture(Picture& picture);
    void Build(TComponent& component, int id);
    int IdOf(const TComponent& component) const;

    TApplication* application = nullptr;
    TForm* form = nullptr;
    std::vector<TComponent*> components;
    std::vector<Picture> pictures;
    std::function<void()> reportClosed;
};
