// The screen saver's settings dialog ("/c"): a check box per mode, the walk
// length, OK and Cancel. OK stores the settings for this user. Windows only.
#pragma once

#include <windows.h>

// Shows the dialog, owned by `owner` (may be null), until OK or Cancel.
void ShowSettingsDialog(HINSTANCE instance, HWND owner);
