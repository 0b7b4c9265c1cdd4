#include "app/StartupActions.h"

#include <algorithm>
#include <cstdint>

#include "app/Unit1.h"

namespace {

struct ModeName {
    std::string_view name;
    StartupClick click;
};

constexpr ModeName kModeNames[] = {
    {"flow", StartupClick::Flow}, {"start", StartupClick::Start}, {"flow-toggle", StartupClick::FlowToggle},
    {"frac", StartupClick::Frac}, {"line", StartupClick::Line},
};

}  // namespace

std::vector<StartupClick> ParseModes(std::string_view list)
{
    std::vector<StartupClick> clicks;
    for (size_t start = 0; start <= list.size();) {
        size_t end = std::min(list.find(',', start), list.size());
        const std::string_view name = list.substr(start, end - start);
        auto known = std::find_if(std::begin(kModeNames), std::end(kModeNames),
                                  [&](const ModeName& mode) { return mode.name == name; });
        if (known == std::end(kModeNames))
            throw BadOptionValue("unknown mode '" + std::string(name) +
                                 "' in --modes (known: flow, start, flow-toggle, frac, line)");
        if (std::find(clicks.begin(), clicks.end(), known->click) != clicks.end())
            throw BadOptionValue("mode '" + std::string(name) + "' given twice in --modes");
        clicks.push_back(known->click);
        start = end + 1;
    }
    return clicks;
}

std::string ParseLength(std::string_view text)
{
    constexpr int64_t kLargest = 2147483647;
    int64_t value = 0;
    bool fits = !text.empty();
    for (size_t i = 0; fits && i < text.size(); ++i) {
        fits = text[i] >= '0' && text[i] <= '9';
        value = value * 10 + (text[i] - '0');
        fits = fits && value <= kLargest;
    }
    if (!fits)
        throw BadOptionValue("bad walk length '" + std::string(text) + "' (a whole number from 0 to 2147483647)");
    return std::string(text);
}

void ApplyStartup(TApplication& application, TForm1& form, const StartupActions& actions)
{
    if (actions.length) form.eMaxLength.SetText(*actions.length);
    for (StartupClick click : actions.clicks) {
        application.Dispatch([&form, click] {
            switch (click) {
            case StartupClick::Flow:
                form.CBFlow.Click();
                break;
            case StartupClick::Start:
                form.Button1.Click();
                break;
            case StartupClick::FlowToggle:
                form.Button2.Click();
                break;
            case StartupClick::Frac:
                form.Button3.Click();
                break;
            case StartupClick::Line:
                form.Button4.Click();
                break;
            }
        });
    }
}
