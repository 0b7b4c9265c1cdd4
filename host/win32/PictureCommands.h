// What the window offers beyond its controls, as on Linux: Ctrl+S saves the
// picture of that moment as PNG (the bytes verdigris-replay's `shot`
// writes), Ctrl+C puts it on the clipboard as a bitmap, and a right-click
// on the picture opens a menu with both, full screen, the modes (checked
// while they run) and About.
#pragma once

#include <windows.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/Graphics.h"

// "verdigris-2026-12-22-071530.png" in the person's Pictures folder, or
// their profile folder when there is none.
std::wstring DefaultPicturePath(const std::tm& now);

// Asks where to save `picture` (a modal save dialog over `owner`) and writes
// it whole or not at all; a failure is told in a warning box.
void SavePicture(HWND owner, const TBitmap& picture);

// The clipboard's bitmap (CF_DIB) of `picture`: 24-bit rows, bottom up.
std::string DibOf(const TBitmap& picture);
bool CopyPicture(HWND owner, const TBitmap& picture);

void ShowAbout(HWND owner);

// The picture's menu: what each entry shows and does.
struct MenuEntry {
    std::wstring Text;  // empty: a separator
    bool Checked = false;
    std::function<void()> Chosen;
};
// Shows the menu at `where` (screen coordinates) and runs the chosen entry.
void ShowMenu(HWND owner, POINT where, const std::vector<MenuEntry>& entries);
