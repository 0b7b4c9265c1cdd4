/*
 * Runs the settings dialog: it fills the controls from the stored settings, and on OK reads them
 * back, checks them and stores them. The dialog closes only after a successful store or on Cancel;
 * a refused entry or a failed store shows a message and leaves it open with what the user entered.
 * The controls themselves hold the state between messages.
 */
#include "windows/saver/SettingsDialog.h"

#include <algorithm>
#include <string>

#include "toolkit/WindowsText.h"
#include "windows/saver/SettingsDialogIds.h"
#include "windows/saver/SettingsStore.h"

namespace {

const wchar_t kCaption[] = L"Verdigris screen saver settings";

// The template's check boxes need consecutive ids in table order. Five modes take 1001 to 1005,
// below IDC_LENGTH at 1010.
int ModeBox(size_t index) { return IDC_FIRST_MODE + static_cast<int>(index); }

// The length field is limited to ten characters, just enough for 2147483647.
void ShowSettings(HWND dialog, const SaverSettings& settings)
{
    for (size_t i = 0; i < std::size(kSaverModeChoices); ++i) {
        const SaverModeChoice& choice = kSaverModeChoices[i];
        ::SetDlgItemTextW(dialog, ModeBox(i), WideFromUtf8(choice.label).value_or(L"").c_str());
        const bool chosen =
            std::find(settings.modes.begin(), settings.modes.end(), choice.click) != settings.modes.end();
        ::CheckDlgButton(dialog, ModeBox(i), chosen ? BST_CHECKED : BST_UNCHECKED);
    }
    ::SetDlgItemTextW(dialog, IDC_LENGTH, std::to_wstring(settings.length).c_str());
    ::SendDlgItemMessageW(dialog, IDC_LENGTH, EM_LIMITTEXT, 10, 0);
}

// The settings the dialog shows, or nothing (after saying why, the field
// in question focused) when they cannot be used.
std::optional<SaverSettings> ChosenSettings(HWND dialog)
{
    SaverSettings settings;
    // Collecting in table order gives the modes the order SaverSettings asks for.
    for (size_t i = 0; i < std::size(kSaverModeChoices); ++i)
        if (::IsDlgButtonChecked(dialog, ModeBox(i)) == BST_CHECKED)
            settings.modes.push_back(kSaverModeChoices[i].click);
    if (settings.modes.empty()) {
        ::MessageBoxW(dialog, L"Choose at least one mode.", kCaption, MB_OK | MB_ICONWARNING);
        ::SetFocus(::GetDlgItem(dialog, ModeBox(0)));
        return std::nullopt;
    }
    // Room for the ten characters the field accepts and the terminator.
    wchar_t text[16] = {};
    ::GetDlgItemTextW(dialog, IDC_LENGTH, text, static_cast<int>(std::size(text)));
    try {
        // ParseLength has to come first: it rejects bad text with the one exception caught here,
        // whereas stoul reports its failures with other types.
        settings.length = static_cast<uint32_t>(std::stoul(ParseLength(Utf8FromWide(text))));
    } catch (const BadOptionValue&) {
        ::MessageBoxW(dialog, L"The walk length is a whole number from 0 to 2147483647.", kCaption,
                      MB_OK | MB_ICONWARNING);
        ::SetFocus(::GetDlgItem(dialog, IDC_LENGTH));
        ::SendDlgItemMessageW(dialog, IDC_LENGTH, EM_SETSEL, 0, -1);
        return std::nullopt;
    }
    return settings;
}

// TRUE tells the dialog manager that the message was handled, FALSE leaves it to the default
// handling. For WM_INITDIALOG, TRUE also lets the system set the initial focus.
INT_PTR CALLBACK SettingsProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        ShowSettings(dialog, LoadSaverSettings());
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            const std::optional<SaverSettings> settings = ChosenSettings(dialog);
            // ChosenSettings has already told the user why, so the dialog just stays open.
            if (!settings) return TRUE;
            if (!StoreSaverSettings(*settings)) {
                ::MessageBoxW(dialog, L"The settings could not be saved.", kCaption, MB_OK | MB_ICONSTOP);
                return TRUE;
            }
            ::EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            ::EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

// Modal: the call returns only after SettingsProcedure ends the dialog.
void ShowSettingsDialog(HINSTANCE instance, HWND owner)
{
    ::DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_SAVER_SETTINGS), owner, SettingsProcedure, 0);
}
