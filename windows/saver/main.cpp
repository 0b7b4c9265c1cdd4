// verdigris.scr: the Windows screen saver. Windows starts it with "/s" (run
// full screen), "/p HWND" (draw in the Screen Saver Settings dialog's
// preview) or "/c" and no argument (its settings).
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/Entry.h"
#include "host/win32/SaverHost.h"
#include "toolkit/WindowsText.h"
#include "windows/saver/SaverArguments.h"
#include "windows/saver/SettingsDialog.h"
#include "windows/saver/SettingsStore.h"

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

// This program's path in UTF-8, which names the application.
std::string ProgramPath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) return Utf8FromWide(path.substr(0, length));
        path.resize(path.size() * 2);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    ::_setmode(::_fileno(stderr), _O_BINARY);  // lines end in "\n", as on Linux
    const std::optional<SaverRequest> request = ParseSaverArguments(Arguments());
    if (!request) {
        std::fputs("verdigris.scr: usage: verdigris.scr [/s | /p HWND | /c[:HWND]]\n", stderr);
        return 2;
    }
    switch (request->action) {
    case SaverRequest::Action::Settings: {
        // An owner that is not (or no longer) a window would keep the dialog
        // from showing at all: then it has none.
        HWND owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(request->window));
        ShowSettingsDialog(instance, ::IsWindow(owner) ? owner : nullptr);
        return 0;
    }
    case SaverRequest::Action::FullScreen:
    case SaverRequest::Action::Preview:
        break;
    }
    HWND preview = nullptr;
    if (request->action == SaverRequest::Action::Preview) {
        preview = reinterpret_cast<HWND>(static_cast<uintptr_t>(request->window));
        if (!::IsWindow(preview)) {
            std::fprintf(stderr, "verdigris.scr: no window %llu to draw the preview in\n",
                         static_cast<unsigned long long>(request->window));
            return 1;
        }
    }
    SaverHost host(instance, preview);
    return RunVerdigris(host, ProgramPath(), SaverStartup(LoadSaverSettings()));
}
