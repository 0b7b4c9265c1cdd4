// A window for verdigris.scr's preview to draw in, as the Screen Saver
// Settings dialog gives it one:
//
//   verdigris-preview-parent WIDTH HEIGHT
//
// makes a top-level window with a client area of WIDTH x HEIGHT, prints its
// handle in decimal (as Windows passes it after /p), then takes commands
// on standard input, one a line:
//   children   prints "child LEFT TOP WIDTH HEIGHT OTHER" for each child
//              window, in client coordinates, OTHER 1 when another process
//              made it, then "end"
//   close      destroys the window and ends the program
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

namespace {

constexpr UINT kCommand = WM_APP + 1;  // wParam: 0 children, 1 close

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

void ListChildren(HWND window)
{
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT area{};
        ::GetWindowRect(child, &area);
        ::MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&area), 2);
        DWORD process = 0;
        ::GetWindowThreadProcessId(child, &process);
        std::printf("child %ld %ld %ld %ld %d\n", area.left, area.top, area.right - area.left, area.bottom - area.top,
                    process != ::GetCurrentProcessId() ? 1 : 0);
    }
    std::printf("end\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    ::_setmode(::_fileno(stdout), _O_BINARY);  // lines end in "\n", as the scripts read them
    if (argc != 3) {
        std::fprintf(stderr, "usage: verdigris-preview-parent WIDTH HEIGHT\n");
        return 2;
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
    windowClass.lpszClassName = L"VerdigrisPreviewParent";
    ::RegisterClassExW(&windowClass);
    RECT outer{0, 0, std::atoi(argv[1]), std::atoi(argv[2])};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_VISIBLE;
    ::AdjustWindowRectEx(&outer, style, FALSE, 0);
    HWND window =
        ::CreateWindowExW(0, windowClass.lpszClassName, L"Preview parent", style, 40, 40, outer.right - outer.left,
                          outer.bottom - outer.top, nullptr, nullptr, windowClass.hInstance, nullptr);
    std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
    std::fflush(stdout);

    const DWORD mainThread = ::GetCurrentThreadId();
    std::thread commands([mainThread] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line == "children") ::PostThreadMessageW(mainThread, kCommand, 0, 0);
            if (line == "close") break;
        }
        ::PostThreadMessageW(mainThread, kCommand, 1, 0);
    });
    commands.detach();
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == kCommand) {
            if (message.wParam == 0) ListChildren(window);
            if (message.wParam == 1) ::DestroyWindow(window);
            continue;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}
