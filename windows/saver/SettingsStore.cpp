/*
 * Reads and writes the two settings under one key of the current user. Reading turns each registry
 * failure into an absent value, and SettingsFromStored then picks the default for that value
 * alone.
 */
#include "windows/saver/SettingsStore.h"

#include <windows.h>

#include <string>

#include "toolkit/WindowsText.h"

namespace {

const wchar_t kKey[] = L"Software\\Verdigris";
const wchar_t kModesValue[] = L"Modes";
const wchar_t kLengthValue[] = L"Length";
// Longer than every mode named once; a longer text is not ours.
constexpr DWORD kLongestModes = 256;

std::optional<std::string> StoredText(const wchar_t* name)
{
    // One character more than the limit, for the terminator. The size passed is in bytes; a text
    // that does not fit makes the call fail and so counts as absent.
    wchar_t text[kLongestModes + 1] = {};
    DWORD size = sizeof text;
    // The type flag makes a value of another type fail, and RegGetValueW makes sure the text is
    // terminated.
    if (::RegGetValueW(HKEY_CURRENT_USER, kKey, name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return Utf8FromWide(text);
}

std::optional<uint32_t> StoredNumber(const wchar_t* name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    if (::RegGetValueW(HKEY_CURRENT_USER, kKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

}  // namespace

SaverSettings LoadSaverSettings() { return SettingsFromStored(StoredText(kModesValue), StoredNumber(kLengthValue)); }

bool StoreSaverSettings(const SaverSettings& settings)
{
    HKEY key = nullptr;
    // Opens the key, or creates it the first time settings are saved.
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const std::wstring modes = WideFromUtf8(StoredModes(settings.modes)).value_or(L"");
    const DWORD length = settings.length;
    // The byte count includes the terminator: "flow" takes (4 + 1) * 2 = 10 bytes. The length is
    // written only if the modes were.
    const bool stored = ::RegSetValueExW(key, kModesValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(modes.c_str()),
                                         static_cast<DWORD>((modes.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS &&
                        ::RegSetValueExW(key, kLengthValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&length),
                                         sizeof length) == ERROR_SUCCESS;
    ::RegCloseKey(key);
    return stored;
}
