/*
 * Saves a picture as PNG, copies it to the clipboard and shows the menu and About box that go with
 * the picture. SavePicture builds a suggested path, splits it into folder and name for the
 * system's save dialog, then encodes and writes under the name that comes back. CopyPicture lays
 * the pixels out through DibOf and hands that memory to the clipboard. ShowMenu maps the picked
 * item back to its entry and runs that entry's handler. Nothing is kept between calls.
 */
#include "host/win32/PictureCommands.h"

#include <commdlg.h>
#include <shlobj.h>

#include <cstring>
#include <stdexcept>

#include "toolkit/PictureFiles.h"
#include "toolkit/WholeFile.h"
#include "toolkit/WindowsText.h"

namespace {

std::wstring KnownFolder(REFKNOWNFOLDERID id)
{
    // The shell allocates this string, so it is copied into `folder` and then freed whether or not
    // the call succeeded; CoTaskMemFree accepts null.
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &path))) folder = path;
    ::CoTaskMemFree(path);
    const DWORD attributes = folder.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(folder.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it needs its own test.
    // A path that is missing or names a plain file comes back empty, which sends the caller to its
    // fallback.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) folder.clear();
    return folder;
}

}  // namespace

std::wstring DefaultPicturePath(const std::tm& now)
{
    std::wstring folder = KnownFolder(FOLDERID_Pictures);
    if (folder.empty()) folder = KnownFolder(FOLDERID_Profile);
    wchar_t name[64];
    std::wcsftime(name, 64, L"verdigris-%Y-%m-%d-%H%M%S.png", &now);
    // With neither folder the bare name is returned, without a backslash; SavePicture copes with
    // that form.
    return folder.empty() ? name : folder + L"\\" + name;
}

void SavePicture(HWND owner, const TBitmap& picture)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_s(&local, &now);
    const std::wstring suggested = DefaultPicturePath(local);
    // Without a backslash `slash` is npos, and `slash + 1` wraps to 0, so the copy below takes the
    // whole string as the name.
    const size_t slash = suggested.find_last_of(L'\\');
    const std::wstring folder = slash == std::wstring::npos ? L"" : suggested.substr(0, slash);
    // The dialog reads the suggested name from this buffer and writes the chosen path into it. The
    // zero fill terminates the copied name.
    std::vector<wchar_t> file(32768, L'\0');
    suggested.copy(file.data(), suggested.size() - (slash + 1), slash + 1);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = L"PNG images (*.png)\0*.png\0";
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = L"Save picture";
    dialog.lpstrDefExt = L"png";
    // No history: the dialog adds nothing to the recent files.
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_DONTADDTORECENT | OFN_EXPLORER;
    // Zero means cancelled or failed; both end here without a message.
    if (!::GetSaveFileNameW(&dialog)) return;
    try {
        // EncodePng runs before WriteWholeFile is entered, so a picture that fails to encode
        // leaves an existing file untouched.
        WriteWholeFile(Utf8FromWide(file.data()), EncodePng(picture));
    } catch (const std::runtime_error& error) {
        ::MessageBoxW(owner, WideFromUtf8(error.what()).value_or(L"?").c_str(), L"Save picture",
                      MB_OK | MB_ICONWARNING);
    }
}

std::string DibOf(const TBitmap& picture)
{
    const int width = picture.Width(), height = picture.Height();
    // DIB rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and a stride of 16. The
    // padding stays zero from the string's fill.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;  // bottom up
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(stride * height);
    std::string dib(sizeof header + stride * height, '\0');
    std::memcpy(dib.data(), &header, sizeof header);
    for (int y = 0; y < height; ++y) {
        // Picture row 0 goes last: with a height of 3, y = 0 lands in stored row 2.
        char* row = dib.data() + sizeof header + stride * (height - 1 - y);
        const uint32_t* source = picture.Scanline(y);
        for (int x = 0; x < width; ++x) {
            row[x * 3] = static_cast<char>(source[x] & 0xFF);            // blue
            row[x * 3 + 1] = static_cast<char>(source[x] >> 8 & 0xFF);   // green
            row[x * 3 + 2] = static_cast<char>(source[x] >> 16 & 0xFF);  // red
        }
    }
    return dib;
}

bool CopyPicture(HWND owner, const TBitmap& picture)
{
    const std::string dib = DibOf(picture);
    // The clipboard takes only moveable global memory, so the DIB is copied out of the string.
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, dib.size());
    if (!memory) return false;
    std::memcpy(::GlobalLock(memory), dib.data(), dib.size());
    ::GlobalUnlock(memory);
    if (!::OpenClipboard(owner)) {
        ::GlobalFree(memory);
        return false;
    }
    ::EmptyClipboard();
    const bool placed = ::SetClipboardData(CF_DIB, memory) != nullptr;
    if (!placed) ::GlobalFree(memory);  // the clipboard owns it once placed
    ::CloseClipboard();
    return placed;
}

void ShowAbout(HWND owner)
{
    ::MessageBoxW(owner,
                  L"Verdigris " VERDIGRIS_VERSION
                  "\n\nGrows and animates fractal-looking textures.\n\nReleased under the MIT licence.",
                  L"About Verdigris", MB_OK);
}

void ShowMenu(HWND owner, POINT where, const std::vector<MenuEntry>& entries)
{
    HMENU menu = ::CreatePopupMenu();
    for (size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& entry = entries[i];
        // A separator still uses up its index, so the item numbers below stay in step with
        // `entries`.
        if (entry.Text.empty()) {
            ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        // An entry without a handler is shown greyed.
        const UINT flags = MF_STRING | (entry.Checked ? MF_CHECKED : 0) | (entry.Chosen ? 0 : MF_GRAYED);
        ::AppendMenuW(menu, flags, i + 1, entry.Text.c_str());
    }
    // TPM_RETURNCMD makes the call return the item's number instead of posting WM_COMMAND. Items
    // count from 1 because 0 means that nothing was picked.
    const auto chosen = static_cast<size_t>(
        ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, where.x, where.y, 0, owner, nullptr));
    ::DestroyMenu(menu);
    if (chosen > 0 && chosen <= entries.size() && entries[chosen - 1].Chosen) entries[chosen - 1].Chosen();
}
