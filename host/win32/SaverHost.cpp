/*
 * Runs a form's timers and paints its picture either across every monitor or inside a preview
 * window. AdoptForm ties each TTimer to a TickSource number; ticks arrive as messages at a hidden
 * window, which delivers them to the timer and invalidates the picture windows when the image has
 * changed. Run creates those windows and pumps messages until End is called. AdoptForm has to come
 * before Run, since painting and ticks use the image, timers and application it records. The state
 * sits in Impl, whose address both window classes carry in their user data.
 */
#include "host/win32/SaverHost.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "host/win32/PicturePainter.h"
#include "host/win32/TickSource.h"
#include "toolkit/Controls.h"

namespace {

constexpr UINT kTickMessage = WM_APP + 1;
constexpr UINT_PTR kParentCheck = 1;  // the preview's parent looked for
constexpr UINT kParentCheckMs = 250;
// Applied to each axis separately: a shift of 4 is ignored, 5 ends the saver.
constexpr int kMouseSlack = 4;  // pixels the mouse may move unnoticed
const wchar_t kPictureClass[] = L"VerdigrisSaverPicture";
const wchar_t kTicksClass[] = L"VerdigrisSaverTicks";

}  // namespace

// Everything the window procedures need. The windows hold a raw pointer to it, so it must outlive
// them; the destructor destroys them while it still exists.
struct SaverHost::Impl {
    HINSTANCE instance;
    HWND preview;
    HWND tickWindow = nullptr;
    std::vector<HWND> pictures;
    TApplication* application = nullptr;
    TImage* image = nullptr;
    // A timer's index here is its number in TickSource and the wParam of its ticks, so entries are
    // only appended.
    std::vector<TTimer*> timers;
    std::unique_ptr<TickSource> ticks;
    PicturePainter painter;
    bool haveMouse = false;
    POINT firstMouse{};
    bool ending = false;
    // Error texts already reported.
    std::set<std::string> written;

    static LRESULT CALLBACK PictureProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK TicksProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnPicture(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HWND hwnd);
    void Deliver(TTimer& timer);
    void MouseAt(POINT where);
    void End();
    void MakeWindows();
};

namespace {

// Finds the object behind a window. CreateWindowExW's last argument arrives with WM_NCCREATE and
// is stored for later messages. A message that comes before it yields null, and the callers then
// use the default handling.
template <class Object>
Object* Attached(HWND hwnd, UINT message, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* object = static_cast<Object*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
        return object;
    }
    return reinterpret_cast<Object*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

}  // namespace

SaverHost::SaverHost(HINSTANCE instance, HWND preview) : impl(std::make_unique<Impl>())
{
    impl->instance = instance;
    impl->preview = preview;
    WNDCLASSEXW pictureClass{};
    pictureClass.cbSize = sizeof pictureClass;
    pictureClass.lpfnWndProc = Impl::PictureProcedure;
    pictureClass.hInstance = instance;
    pictureClass.lpszClassName = kPictureClass;
    pictureClass.hCursor =
        preview ? ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)) : nullptr;  // full screen: no pointer
    ::RegisterClassExW(&pictureClass);
    WNDCLASSEXW ticksClass{};
    ticksClass.cbSize = sizeof ticksClass;
    ticksClass.lpfnWndProc = Impl::TicksProcedure;
    ticksClass.hInstance = instance;
    ticksClass.lpszClassName = kTicksClass;
    ::RegisterClassExW(&ticksClass);
    // A message-only window: never shown, it just receives ticks and the parent check. It must
    // exist before the TickSource, which posts to it.
    impl->tickWindow =
        ::CreateWindowExW(0, kTicksClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, impl.get());
    impl->ticks = std::make_unique<TickSource>(impl->tickWindow, kTickMessage);
}

SaverHost::~SaverHost()
{
    // Stops the multimedia timers first, so no new tick is posted to a window that is being
    // destroyed.
    impl->ticks.reset();
    // A preview's child window may already have gone with its parent, hence the IsWindow test.
    for (HWND picture : impl->pictures)
        if (::IsWindow(picture)) ::DestroyWindow(picture);
    ::DestroyWindow(impl->tickWindow);
}

void SaverHost::AdoptForm(TApplication& application, TForm& form)
{
    impl->application = &application;
    for (TComponent* component : form.Components()) {
        // Only the form's first image is shown; later ones are passed over.
        if (auto* picture = dynamic_cast<TImage*>(component); picture && !impl->image) impl->image = picture;
        auto* timer = dynamic_cast<TTimer*>(component);
        if (!timer) continue;
        const auto id = static_cast<unsigned>(impl->timers.size());
        impl->timers.push_back(timer);
        Impl* state = impl.get();
        // Brings the tick source in line with the timer's current state. Start begins the interval
        // afresh, so each call on an active timer restarts its count.
        const auto sync = [state, timer, id] {
            if (!timer->Active()) return state->ticks->Stop(id);
            state->ticks->Start(id, timer->Interval());
        };
        timer->SetHostHook(sync);
        // Covers a timer that was already active before the hook was set.
        sync();
    }
}

void SaverHost::Run(TForm&)
{
    impl->MakeWindows();
    MSG message;
    // GetMessageW gives 0 for WM_QUIT and -1 on failure; both end the loop. `ending` stops it
    // without waiting for WM_QUIT to be fetched.
    while (!impl->ending && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

void SaverHost::ShowErrorBox(const std::string& caption, const std::string& text, std::function<void()> closed)
{
    // Only the text decides what counts as a repeat, not the caption.
    if (impl->written.insert(text).second) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
    }
    // With no box to wait for, the error counts as closed at once, also when it was a repeat.
    closed();
}

void SaverHost::Impl::MakeWindows()
{
    if (preview) {
        RECT client{};
        ::GetClientRect(preview, &client);
        // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
        pictures.push_back(::CreateWindowExW(0, kPictureClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                                             client.bottom, preview, nullptr, instance, this));
        ::SetTimer(tickWindow, kParentCheck, kParentCheckMs, nullptr);
        return;
    }
    // One window per monitor, each covering it; the picture in each.
    std::vector<RECT> monitors;
    ::EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR, HDC, LPRECT area, LPARAM found) -> BOOL {
            // Monitor areas are in virtual screen coordinates, so left and top can be negative for
            // a monitor beside or above the primary one.
            reinterpret_cast<std::vector<RECT>*>(found)->push_back(*area);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&monitors));
    for (const RECT& area : monitors) {
        HWND window = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPictureClass, L"Verdigris screen saver",
                                        WS_POPUP | WS_VISIBLE, area.left, area.top, area.right - area.left,
                                        area.bottom - area.top, nullptr, nullptr, instance, this);
        pictures.push_back(window);
    }
    // Key presses go to the window with the focus, so one of the picture windows is brought to the
    // front.
    if (!pictures.empty()) ::SetForegroundWindow(pictures.front());
}

LRESULT CALLBACK SaverHost::Impl::PictureProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Impl* impl = Attached<Impl>(hwnd, message, lParam);
    return impl ? impl->OnPicture(hwnd, message, wParam, lParam) : ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// Painting and destruction are handled in both modes, but input ends the saver only in full
// screen; in a preview it gets the default handling.
LRESULT SaverHost::Impl::OnPicture(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return 1;  // the paint covers every pixel
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_DESTROY:
        // The preview's window goes with the Settings dialog's.
        if (preview) End();
        return 0;
    default:
        break;
    }
    if (!preview) {
        switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            End();
            return 0;
        case WM_MOUSEMOVE: {
            // The coordinates are signed 16-bit values, so the casts keep negative ones negative.
            // Converting to screen coordinates makes positions from different monitors' windows
            // comparable.
            POINT where{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ::ClientToScreen(hwnd, &where);
            MouseAt(where);
            return 0;
        }
        default:
            break;
        }
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// BeginPaint and EndPaint must run even when there is no picture: they mark the window as painted,
// and without them WM_PAINT would keep coming.
void SaverHost::Impl::Paint(HWND hwnd)
{
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(hwnd, &paint);
    RECT client{};
    ::GetClientRect(hwnd, &client);
    if (image && image->Picture())
        painter.DrawFitted(dc, *image->Picture(), client);
    else
        ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::EndPaint(hwnd, &paint);
}

LRESULT CALLBACK SaverHost::Impl::TicksProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Impl* impl = Attached<Impl>(hwnd, message, lParam);
    if (!impl) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == kTickMessage) {
        // `ticks` is still null while the constructor creates this window. Take refuses ticks of a
        // stopped timer or an earlier start, and frees the timer to post its next one before this
        // one is delivered.
        if (impl->ticks && impl->ticks->Take(wParam, lParam)) impl->Deliver(*impl->timers.at(wParam));
        return 0;
    }
    if (message == WM_TIMER && wParam == kParentCheck) {
        // A second way to notice that the preview is over, beside WM_DESTROY in OnPicture.
        if (!::IsWindow(impl->preview)) impl->End();
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

void SaverHost::Impl::Deliver(TTimer& timer)
{
    // Ticks already queued can still arrive after End; they are dropped.
    if (ending) return;
    application->Dispatch([&timer] { timer.Tick(); });
    if (!image || !image->TakeChanged()) return;
    // No erase is requested, since the paint covers the whole client area. Several invalidations
    // before a paint merge into one.
    for (HWND picture : pictures) ::InvalidateRect(picture, nullptr, FALSE);
}

void SaverHost::Impl::MouseAt(POINT where)
{
    // The first position is where the pointer was; Windows also sends a move
    // when a window appears under it.
    if (!haveMouse) {
        haveMouse = true;
        firstMouse = where;
        return;
    }
    // Measured from the first position, not the previous one, so slow drift adds up and ends the
    // saver as well.
    if (std::abs(where.x - firstMouse.x) > kMouseSlack || std::abs(where.y - firstMouse.y) > kMouseSlack) End();
}

void SaverHost::Impl::End()
{
    // Several events can ask for the end, such as a click followed by a key; only the first posts
    // the quit message.
    if (ending) return;
    ending = true;
    ::PostQuitMessage(0);
}
