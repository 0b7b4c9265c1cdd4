// The real window: Qt Widgets bring the toolkit's components to life.
#pragma once

#include <memory>

#include "toolkit/Forms.h"

class QtHost : public THost {
public:
    QtHost(int& argc, char** argv);
    ~QtHost() override;

    void AdoptForm(TApplication& application, TForm& form) override;
    void Run(TForm& mainForm) override;
    void ShowErrorBox(const std::string& caption, const std::string& text, std::function<void()> closed) override;
    bool ReportsPaused() const override;

    // The top-level widget showing `form`, for tests that look at it.
    class QWidget* WindowOf(const TForm& form) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
