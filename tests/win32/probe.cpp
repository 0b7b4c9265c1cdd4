// What the Wine tests ask of Windows itself, from a process of their own:
//
//   verdigris-win32-probe window CAPTION   the shown top-level window of
//       that caption: "outer LEFT TOP WIDTH HEIGHT client LEFT TOP WIDTH HEIGHT",
//       the client area's corner in screen coordinates
//   verdigris-win32-probe boxes CAPTION    each shown message box of that
//       caption, one line each: "stop" or "no-stop" (its icon is the stop
//       sign or not), a tab, its text
//   verdigris-win32-probe clipboard FILE   the clipboard's bitmap (CF_DIB,
//       24 or 32 bits, uncompressed) written to FILE as a binary PPM
//   verdigris-win32-probe ticks SECONDS    the tick source's 10 ms timer
//       counted for SECONDS: "ticks per second: N"
//
// Exit status 0; 1 when the window or the bitmap is not there; 2 for bad
// arguments.
#include <fcntl.h>
#include <io.h>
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
    ::SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
    return text;
}

struct Search {
    std::wstring caption;
    bool dialogs;  // message boxes only
    std::vector<HWND> found;
};

BOOL CALLBACK Collect(HWND window, LPARAM searching)
{
    auto& search = *reinterpret_cast<Search*>(searching);
    wchar_t className[64] = {};
    ::GetClassNameW(window, className, 64);
    if (::IsWindowVisible(window) && (!search.dialogs || std::wstring(className) == L"#32770") &&
        TextOf(window) == search.caption)
        search.found.push_back(window);
    return TRUE;
}

// The shown top-level windows of that caption, in z-order.
std::vector<HWND> Shown(const std::wstring& caption, bool dialogs)
{
    Search search{caption, dialogs, {}};
    ::EnumWindows(&Collect, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int Window(const std::wstring& caption)
{
    const std::vector<HWND> shown = Shown(caption, false);
    if (shown.empty()) return 1;
    HWND window = shown.front();
    RECT outer, client;
    ::GetWindowRect(window, &outer);
    ::GetClientRect(window, &client);
    POINT corner{0, 0};
    ::ClientToScreen(window, &corner);
    std::printf("outer %ld %ld %ld %ld client %ld %ld %ld %ld\n", outer.left, outer.top, outer.right - outer.left,
                outer.bottom - outer.top, corner.x, corner.y, client.right, client.bottom);
    return 0;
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
    for (HWND box : Shown(caption, true)) {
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
            } else if (text.empty())
                text = TextOf(child);
        }
        std::printf("%s\t%s\n", stop ? "stop" : "no-stop", Utf8FromWide(text).c_str());
    }
    return 0;
}

int Clipboard(const std::wstring& path)
{
    if (!::OpenClipboard(nullptr)) return 1;
    int status = 1;
    if (HGLOBAL memory = ::GetClipboardData(CF_DIB)) {
        const auto* header = static_cast<const BITMAPINFOHEADER*>(::GlobalLock(memory));
        const int width = header->biWidth, height = std::abs(header->biHeight);
        const int bytes = header->biBitCount / 8;
        if (header->biCompression == BI_RGB && (bytes == 3 || bytes == 4)) {
            const auto* pixels = reinterpret_cast<const unsigned char*>(header) + header->biSize;
            const size_t stride = (static_cast<size_t>(width) * bytes + 3) / 4 * 4;
            std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
            for (int y = 0; y < height; ++y) {
                const unsigned char* row = pixels + stride * (header->biHeight > 0 ? height - 1 - y : y);
                for (int x = 0; x < width; ++x)
                    ppm += {static_cast<char>(row[x * bytes + 2]), static_cast<char>(row[x * bytes + 1]),
                            static_cast<char>(row[x * bytes])};
            }
            if (FILE* file = ::_wfopen(path.c_str(), L"wb")) {
                status = std::fwrite(ppm.data(), 1, ppm.size(), file) == ppm.size() && std::fclose(file) == 0 ? 0 : 1;
            }
        }
        ::GlobalUnlock(memory);
    }
    ::CloseClipboard();
    return status;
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
    ::_setmode(::_fileno(stdout), _O_BINARY);  // lines end in "\n", as the scripts read them
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    const std::wstring verb = count == 3 ? arguments[1] : L"";
    const std::wstring value = count == 3 ? arguments[2] : L"";
    int status = 2;
    if (verb == L"window") status = Window(value);
    if (verb == L"boxes") status = Boxes(value);
    if (verb == L"clipboard") status = Clipboard(value);
    if (verb == L"ticks") status = Ticks(std::wcstod(value.c_str(), nullptr));
    if (status == 2)
        std::fprintf(stderr, "usage: verdigris-win32-probe window|boxes CAPTION, clipboard FILE or ticks SECONDS\n");
    ::LocalFree(static_cast<void*>(arguments));
    return status;
}
