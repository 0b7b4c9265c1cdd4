// What the Wine tests ask of Windows itself, from a process of their own:
//
//   verdigris-win32-probe window CAPTION   the top-level window of that
//       caption: "outer LEFT TOP WIDTH HEIGHT client LEFT TOP WIDTH HEIGHT",
//       the client area's corner in screen coordinates
//   verdigris-win32-probe boxes CAPTION    each shown message box of that
//       caption, one line each: "stop" or "no-stop" (its icon is the stop
//       sign or not), a tab, its text
//   verdigris-win32-probe ticks SECONDS    the tick source's 10 ms timer
//       counted for SECONDS: "ticks per second: N"
//
// Exit status 0; 1 when the window is not there; 2 for bad arguments.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/win32/TickSource.h"
#include "toolkit/WindowsText.h"

namespace {

std::wstring TextOf(HWND window)
{
    wchar_t text[1024] = {};
    ::SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                          nullptr);
    return text;
}

int Window(const std::wstring& caption)
{
    HWND window = ::FindWindowW(nullptr, caption.c_str());
    if (!window) return 1;
    RECT outer, client;
    ::GetWindowRect(window, &outer);
    ::GetClientRect(window, &client);
    POINT corner{0, 0};
    ::ClientToScreen(window, &corner);
    std::printf("outer %ld %ld %ld %ld client %ld %ld %ld %ld\n", outer.left, outer.top, outer.right - outer.left,
                outer.bottom - outer.top, corner.x, corner.y, client.right, client.bottom);
    return 0;
}

struct Search {
    std::wstring caption;
    std::vector<HWND> boxes;
};

BOOL CALLBACK CollectBox(HWND window, LPARAM found)
{
    auto& search = *reinterpret_cast<Search*>(found);
    wchar_t className[64] = {};
    ::GetClassNameW(window, className, 64);
    if (::IsWindowVisible(window) && std::wstring(className) == L"#32770" && TextOf(window) == search.caption)
        search.boxes.push_back(window);
    return TRUE;
}

// The pixels of a rectangle of the screen, or of the system's stop sign
// (IDI_HAND) drawn on the dialogs' face in a rectangle of that size.
std::vector<uint32_t> Pixels(const RECT& area, bool stopSign)
{
    const int width = area.right - area.left, height = area.bottom - area.top;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    if (stopSign) {
        const RECT all{0, 0, width, height};
        ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_3DFACE));
        ::DrawIconEx(dc, 0, 0, ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_HAND)), 0, 0, 0, nullptr,
                     DI_NORMAL | DI_DEFAULTSIZE);
    } else {
        HDC screen = ::GetDC(nullptr);
        ::BitBlt(dc, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
        ::ReleaseDC(nullptr, screen);
    }
    ::GdiFlush();
    std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits),
                                 static_cast<const uint32_t*>(bits) + static_cast<size_t>(width) * height);
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFFu;
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return pixels;
}

// A message box's text is its static control that shows text; its icon, a
// static showing an icon, which is the stop sign when the screen shows
// there what the system's stop sign looks like drawn the same way.
int Boxes(const std::wstring& caption)
{
    Search search{caption, {}};
    ::EnumWindows(&CollectBox, reinterpret_cast<LPARAM>(&search));
    for (HWND box : search.boxes) {
        std::wstring text;
        bool stop = false;
        for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            wchar_t className[64] = {};
            ::GetClassNameW(child, className, 64);
            if (std::wstring(className) != L"Static") continue;
            if ((::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
                RECT area;
                ::GetWindowRect(child, &area);
                stop = stop || Pixels(area, false) == Pixels(area, true);
            }
            else if (text.empty())
                text = TextOf(child);
        }
        std::printf("%s\t%s\n", stop ? "stop" : "no-stop", Utf8FromWide(text).c_str());
    }
    return 0;
}

int Ticks(double seconds)
{
    constexpr UINT kTick = WM_APP + 1;
    HWND window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    TickSource source(window, kTick);
    LARGE_INTEGER frequency, start, now;
    ::QueryPerformanceFrequency(&frequency);
    source.Start(0, 10);
    ::QueryPerformanceCounter(&start);
    const auto elapsed = [&] {
        ::QueryPerformanceCounter(&now);
        return static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    };
    long ticks = 0;
    MSG message;
    while (elapsed() < seconds) {
        if (::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLPOSTMESSAGE) == WAIT_TIMEOUT) continue;
        while (::PeekMessageW(&message, window, kTick, kTick, PM_REMOVE))
            if (source.Take(message.wParam, message.lParam)) ++ticks;
    }
    std::printf("ticks per second: %.1f\n", static_cast<double>(ticks) / elapsed());
    source.Stop(0);
    ::DestroyWindow(window);
    return 0;
}

}  // namespace

int main()
{
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    const std::wstring verb = count == 3 ? arguments[1] : L"";
    const std::wstring value = count == 3 ? arguments[2] : L"";
    int status = 2;
    if (verb == L"window") status = Window(value);
    if (verb == L"boxes") status = Boxes(value);
    if (verb == L"ticks") status = Ticks(std::wcstod(value.c_str(), nullptr));
    if (status == 2) std::fprintf(stderr, "usage: verdigris-win32-probe window|boxes CAPTION, or ticks SECONDS\n");
    ::LocalFree(static_cast<void*>(arguments));
    return status;
}
