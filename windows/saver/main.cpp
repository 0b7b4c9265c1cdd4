// verdigris.scr: the Windows screen saver. Windows starts it with "/s" (run
// full screen), "/p HWND" (draw in the Screen Saver Settings dialog's
// preview) or "/c" and no argument (its settings).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "toolkit/WindowsText.h"
#include "windows/saver/SaverArguments.h"
#include "windows/saver/SettingsDialog.h"

namespace {

// The arguments after the program's name, in UTF-8.
std::vector<std::string> Arguments()
{
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide && i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    const std::optional<SaverRequest> request = ParseSaverArguments(Arguments());
    if (!request) {
        std::fputs("verdigris.scr: usage: verdigris.scr [/s | /p HWND | /c[:HWND]]\n", stderr);
        return 2;
    }
    switch (request->action) {
    case SaverRequest::Action::Settings:
        ShowSettingsDialog(instance, reinterpret_cast<HWND>(static_cast<uintptr_t>(request->window)));
        return 0;
    case SaverRequest::Action::FullScreen:
    case SaverRequest::Action::Preview:
        break;
    }
    std::fputs("verdigris.scr: /s and /p are not in this build yet\n", stderr);
    return 1;
}
