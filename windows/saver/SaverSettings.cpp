/*
 * Converts the saver's settings between their stored form, the form the dialog edits and the
 * start-up actions. The table of modes fixes the order in which modes are stored.
 */
#include "windows/saver/SaverSettings.h"

#include <algorithm>

const char kDefaultSaverModes[] = "flow,start,flow-toggle,line";

const SaverModeChoice kSaverModeChoices[5] = {
    {StartupClick::Flow, "flow", "Flow (checked first)"},
    {StartupClick::Start, "start", "Start"},
    {StartupClick::FlowToggle, "flow-toggle", "Flow toggle"},
    {StartupClick::Frac, "frac", "Frac"},
    {StartupClick::Line, "line", "Line"},
};

namespace {

// The stored number is unsigned and can reach 4294967295, so the upper half of its range has to be
// refused.
constexpr uint32_t kLongestWalk = 2147483647;

}  // namespace

SaverSettings DefaultSaverSettings() { return SaverSettings{ParseModes(kDefaultSaverModes), kDefaultSaverLength}; }

std::string StoredModes(const std::vector<StartupClick>& modes)
{
    std::string stored;
    // Walking the table instead of `modes` sets the order and drops repeats: {Line, Flow} becomes
    // "flow,line".
    for (const SaverModeChoice& choice : kSaverModeChoices)
        if (std::find(modes.begin(), modes.end(), choice.click) != modes.end())
            stored += (stored.empty() ? "" : ",") + std::string(choice.name);
    return stored;
}

SaverSettings SettingsFromStored(const std::optional<std::string>& modes, const std::optional<uint32_t>& length)
{
    SaverSettings settings = DefaultSaverSettings();
    if (modes) {
        try {
            // The assignment happens only once ParseModes has returned, so an exception leaves the
            // defaults in place.
            settings.modes = ParseModes(*modes);
        } catch (const BadOptionValue&) {
            // An unknown or repeated name, or none at all: the default modes.
        }
    }
    if (length && *length <= kLongestWalk) settings.length = *length;
    return settings;
}

StartupActions SaverStartup(const SaverSettings& settings)
{
    return StartupActions{std::to_string(settings.length), settings.modes};
}
