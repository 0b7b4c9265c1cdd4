// The screen saver's settings in the registry, per user, under
// HKCU\Software\Verdigris: "Modes" (text, as --modes takes it) and "Length"
// (a number). Windows only.
#pragma once

#include "windows/saver/SaverSettings.h"

// What is stored, each value checked: missing, of another type or unusable,
// it is the default (SettingsFromStored).
SaverSettings LoadSaverSettings();

// False when the registry refused them.
bool StoreSaverSettings(const SaverSettings& settings);
