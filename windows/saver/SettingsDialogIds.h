// The settings dialog's controls, for its template (SettingsDialog.rc) and
// its code.
#pragma once

#define IDD_SAVER_SETTINGS 100
// One check box per mode, in the order of kSaverModeChoices.
#define IDC_FIRST_MODE 1001
#define IDC_LENGTH 1010
