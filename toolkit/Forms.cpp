/*
 * Turns an Exception thrown by an event handler into one modal error box, and builds the title and
 * text it shows.
 */
#include "toolkit/Forms.h"

#include <cctype>

std::string TitleFromProgramPath(const std::string& path)
{
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    // Only the last extension goes: "A.B.EXE" gives "A.b". A leading dot is kept, so ".x" doesn't
    // become empty.
    if (size_t dot = name.find_last_of('.'); dot != std::string::npos && dot != 0) name.erase(dot);
    for (size_t i = 1; i < name.size(); ++i)
        name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    return name;
}

std::string ReportText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

void TApplication::Dispatch(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const Exception& error) {
        ShowException(error);
    }
}

void TApplication::ShowException(const Exception& error)
{
    if (reportShowing || HoldingBack()) return;
    // Set before the host is called, so an error raised while the box is up, or a close reported
    // at once, finds the state in place.
    reportShowing = true;
    if (TForm* main = MainForm()) main->SetEnabled(false);
    host.ShowErrorBox(title, ReportText(error.Message()), [this] { ReportClosed(); });
}

bool TApplication::HoldingBack() const
{
    const std::optional<double> now = host.PersonsClockMs();
    // Closed at 5000, errors are dropped up to 5999 and shown from 6000.
    return now && reportClosedAt && *now - *reportClosedAt < kHoldBackMs;
}

void TApplication::ReportClosed()
{
    reportClosedAt = host.PersonsClockMs();
    reportShowing = false;
    if (TForm* main = MainForm()) main->SetEnabled(true);
}
