/*
 * Turns command-line text into start-up actions and carries them out on the form. One table links
 * each mode's name, its StartupClick and its control, so the help text, the parser and the
 * start-up clicks cannot disagree. ParseModes goes from name to click; ApplyStartup goes from
 * click to control name, which ClickControl looks up on the form.
 */
#include "app/StartupActions.h"

#include <algorithm>
#include <cstdint>
#include <locale>
#include <sstream>

#include "toolkit/Controls.h"

namespace {

// Each mode's name on the command line and the control that a click on it
// means, in the order of the controls.
struct ModeName {
    std::string_view name;
    StartupClick click;
    const char* control;
};

// ApplyStartup uses its search result unchecked, so each StartupClick value needs a row here.
constexpr ModeName kModeNames[] = {
    {"flow", StartupClick::Flow, "CBFlow"},
    {"start", StartupClick::Start, "Button1"},
    {"flow-toggle", StartupClick::FlowToggle, "Button2"},
    {"frac", StartupClick::Frac, "Button3"},
    {"line", StartupClick::Line, "Button4"},
};

const char kLengthBox[] = "eMaxLength";

// The control's real type decides which Click is called; a component that is neither a button nor
// a check box is left alone.
void ClickControl(TForm& form, const char* name)
{
    TComponent* control = form.FindComponent(name);
    if (auto* button = dynamic_cast<TButton*>(control)) return button->Click();
    if (auto* box = dynamic_cast<TCheckBox*>(control)) return box->Click();
}

}  // namespace

std::string ModeNames()
{
    std::string names;
    for (const ModeName& mode : kModeNames) names += (names.empty() ? "" : ", ") + std::string(mode.name);
    return names;
}

std::vector<StartupClick> ParseModes(std::string_view list)
{
    std::vector<StartupClick> clicks;
    // The loop also runs when start equals the size, so an empty list or a trailing comma yields
    // an empty name, which is rejected as unknown. For "flow,line" start goes 0, 5, 10 and the
    // loop ends, as 10 exceeds the size 9.
    for (size_t start = 0; start <= list.size();) {
        size_t end = std::min(list.find(',', start), list.size());
        const std::string_view name = list.substr(start, end - start);
        auto known = std::find_if(std::begin(kModeNames), std::end(kModeNames),
                                  [&](const ModeName& mode) { return mode.name == name; });
        if (known == std::end(kModeNames))
            throw BadOptionValue("unknown mode '" + std::string(name) + "' in --modes (known: " + ModeNames() + ")");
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
        // Cannot overflow: the loop stops once the value passes kLargest, so the product stays
        // near 21474836479 at most. After a non-digit the value is meaningless, but fits is
        // already false.
        value = value * 10 + (text[i] - '0');
        fits = fits && value <= kLargest;
    }
    if (!fits)
        throw BadOptionValue("bad walk length '" + std::string(text) + "' (a whole number from 0 to 2147483647)");
    return std::string(text);
}

double ParseSpeed(std::string_view text)
{
    const auto digits = [](std::string_view part) {
        return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const size_t point = text.find('.');
    // Digits are required on both sides of a point, so "1.", ".5" and "1.2.3" fail. Signs and
    // exponents fail too, as does "2x", of which the stream alone would read the 2.
    bool plain = digits(text.substr(0, point)) && (point == std::string_view::npos || digits(text.substr(point + 1)));
    // Read in the classic locale, whatever the program's: a point is the
    // decimal point. (Not std::from_chars: WebAssembly's C++ library has it
    // for integers only.)
    double value = 0;
    if (plain) {
        std::istringstream in{std::string(text)};
        in.imbue(std::locale::classic());
        // Extraction fails when the digits are too large for a double, so such text is rejected as
        // well.
        plain = static_cast<bool>(in >> value);
    }
    if (!plain || value < 0.1 || value > 10)
        throw BadOptionValue("bad speed '" + std::string(text) + "' (a number from 0.1 to 10)");
    return value;
}

std::string WindowProgramHelp(std::string_view ownOptions, std::string_view closing)
{
    std::string help = R"(Usage: verdigris [OPTION]...

Grows and animates fractal-looking textures in one window.

  --modes LIST    click these controls at start-up, in this order; LIST is
                  any of %NAMES%, comma-separated
                  ("flow" checks the Flow box)
  --length N      type N (0 to 2147483647) into the walk-length box first;
                  Line walks N steps every tick, so a huge N makes ticks long
  --fullscreen    start in full screen; F11 switches, F11 or Esc leaves
)";
    help.replace(help.find("%NAMES%"), 7, ModeNames());
    help += ownOptions;
    help += R"(  --speed X       run the timers X times as fast (0.1 to 10, default 1);
                  the picture after each tick is the same at any speed
  --help          print this help and exit
  --version       print the version and exit

)";
    help += closing;
    return help;
}

void ApplyStartup(TApplication& application, TForm& form, const StartupActions& actions)
{
    if (actions.length)
        if (auto* box = dynamic_cast<TEdit*>(form.FindComponent(kLengthBox))) box->SetText(*actions.length);
    for (StartupClick click : actions.clicks) {
        const char* control = std::find_if(std::begin(kModeNames), std::end(kModeNames), [click](const ModeName& mode) {
                                  return mode.click == click;
                              })->control;
        // The lambda copies the pointer, which refers to a literal in the table and so outlives
        // this iteration.
        application.Dispatch([&form, control] { ClickControl(form, control); });
    }
}
