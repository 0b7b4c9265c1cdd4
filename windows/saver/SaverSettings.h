// The screen saver's settings: the modes it starts and the walk length,
// kept per user (the registry on Windows) as text and a number. What is read
// back is checked here: a value that is missing or cannot be used gives the
// default, so a damaged setting never stops the saver. Plain C++, so its
// tests run on every target.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/StartupActions.h"

// The modes the saver starts when nothing is set, as the Linux saver does:
// they keep changing for hours without an error.
extern const char kDefaultSaverModes[];
constexpr uint32_t kDefaultSaverLength = 50;  // the edit box's own text

struct SaverSettings {
    std::vector<StartupClick> modes;  // in the order of their controls
    uint32_t length = kDefaultSaverLength;

    friend bool operator==(const SaverSettings&, const SaverSettings&) = default;
};

SaverSettings DefaultSaverSettings();

// The settings from what was stored: the modes as --modes takes them
// ("flow,start"), the length as a number. Each value that is absent or
// unusable (an unknown or repeated mode, no mode at all, a length past
// 2147483647) falls back to its default on its own.
SaverSettings SettingsFromStored(const std::optional<std::string>& modes, const std::optional<uint32_t>& length);

// The modes as they are stored, in the order of their controls whatever
// order `modes` has, so that a flow box checked in the dialog is checked
// before the modes start, as on Linux.
std::string StoredModes(const std::vector<StartupClick>& modes);

// One check box of the settings dialog per mode, in the order of the
// controls: the name --modes uses and what the box says.
struct SaverModeChoice {
    StartupClick click;
    std::string_view name;
    std::string_view label;
};
extern const SaverModeChoice kSaverModeChoices[5];

// What the saver does as it starts: the length typed first, then the modes.
StartupActions SaverStartup(const SaverSettings& settings);
