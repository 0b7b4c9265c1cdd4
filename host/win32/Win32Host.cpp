/*
 * Builds native windows for a form's components and carries events both ways between them. Impl
 * holds the state: each window procedure fetches it from its window's user data, and host hooks
 * push a component's changes out to its window or timer. Ticks and button clicks go through
 * Deliver, which has the application run the handler and then invalidates the picture if it
 * changed. A control's or timer's place in its vector is also its number in messages, so neither
 * vector may be reordered once built. AdoptForm must come before Run, which returns at once for a
 * form without a window.
 */
#include "host/win32/Win32Host.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "host/win32/PictureCommands.h"
#include "host/win32/PicturePainter.h"
#include "host/win32/TickSource.h"
#include "toolkit/WindowsText.h"

namespace {

// Numbered from WM_APP because IsDialogMessageW sends the form DM_GETDEFID, which equals WM_USER;
// numbers taken from there would collide with it.
constexpr UINT kTickMessage = WM_APP + 1;
constexpr UINT kReportMessage = WM_APP + 2;
// Leaves IDOK (1) and IDCANCEL (2) free: IsDialogMessageW sends those for Enter and Esc, and
// Command drops numbers below this one.
constexpr int kFirstControlId = 100;
constexpr UINT kDesignedDpi = 96;
const wchar_t kFormClass[] = L"VerdigrisForm";
const wchar_t kPictureClass[] = L"VerdigrisPicture";
const wchar_t kFullScreenClass[] = L"VerdigrisFullScreen";

// Text that can't be converted from UTF-8 becomes a question mark, so callers always have a string
// to hand to Windows.
std::wstring Wide(const std::string& text) { return WideFromUtf8(text).value_or(L"?"); }

// Per-monitor DPI awareness where Windows has it (10 1703 on), the system's
// DPI before that. The calls are looked up, so older systems still start.
void BecomeDpiAware()
{
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    using SetContext = BOOL(WINAPI*)(HANDLE);
    if (auto set = reinterpret_cast<SetContext>(
            reinterpret_cast<void*>(::GetProcAddress(user32, "SetProcessDpiAwarenessContext")))) {
        // A refusal, as when the awareness has already been set, falls through to the older call
        // below.
        if (set(reinterpret_cast<HANDLE>(-4))) return;  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    }
    ::SetProcessDPIAware();
}

// Asks for the window's own DPI first, then falls back to the screen's, and to 96 if that isn't
// positive. The result is therefore never zero.
UINT DpiOf(HWND window)
{
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    using GetDpi = UINT(WINAPI*)(HWND);
    if (auto get = reinterpret_cast<GetDpi>(reinterpret_cast<void*>(::GetProcAddress(user32, "GetDpiForWindow"))))
        if (UINT dpi = get(window)) return dpi;
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kDesignedDpi;
}

}  // namespace

// Owns the windows, brush, font and tick source, but only borrows the application, form and
// components, which have to outlive their use here. Windows and hooks keep its raw address, so it
// must not move while they exist.
struct Win32Host::Impl {
    struct Control {
        TControl* Component;
        HWND Window;
    };

    TApplication* application = nullptr;
    TForm* form = nullptr;
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    // Null again once WM_DESTROY has arrived; other methods test it to learn whether the form's
    // window still exists.
    HWND window = nullptr;
    HWND pictureWindow = nullptr;
    // Made by the first switch to full screen and afterwards only hidden, so its visibility, not
    // its existence, tells the mode.
    HWND fullScreen = nullptr;
    TImage* image = nullptr;
    std::vector<Control> controls;  // in tab order, which is also their z-order
    std::vector<TTimer*> timers;    // a timer's number in the tick source is its place here
    std::unique_ptr<TickSource> ticks;
    PicturePainter painter;
    HBRUSH face = nullptr;
    HFONT font = nullptr;
    UINT dpi = kDesignedDpi;
    double speed = 1;
    bool startFullScreen = false;
    bool settingText = false;  // the program, not the person, is changing an edit box
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    struct Report {
        std::wstring caption, text;
        std::function<void()> closed;
    };
    std::optional<Report> report;  // posted, not yet shown

    // The destroy calls run the window procedures at once, so they belong in this body, while the
    // members are still alive. The full-screen window has no owner and needs its own call; the
    // child windows go with the form's. Font and brush come last, when no window uses them any
    // more.
    ~Impl()
    {
        ticks.reset();
        if (fullScreen) ::DestroyWindow(fullScreen);
        if (window) ::DestroyWindow(window);
        if (font) ::DeleteObject(font);
        if (face) ::DeleteObject(face);
    }

    // MulDiv rounds to the nearest whole number: 75 designed pixels at 144 DPI are 112.5 and
    // become 113.
    int Scaled(int designed) const { return ::MulDiv(designed, static_cast<int>(dpi), kDesignedDpi); }

    static Impl* Attach(HWND hwnd, UINT message, LPARAM lParam);
    static LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PictureProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK FullScreenProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnForm(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    void RegisterClasses() const;
    void BuildWindow();
    HWND BuildControl(TControl& control, int id);
    void BindTimer(TTimer& timer, unsigned id);
    void LayOut();
    void Command(int id, int code);
    void ShowReport();
    void Deliver(const std::function<void()>& handler);
    void PaintPicture(HWND hwnd);
    HWND Shown() const { return fullScreen && ::IsWindowVisible(fullScreen) ? fullScreen : window; }
    bool Key(const MSG& message);
    void ShowPictureMenu(POINT where);
    // Filled in by Win32Host's constructor, since the switching itself is a method of the outer
    // class; Key and the picture menu call it.
    std::function<void()> toggleFullScreen;
};

// The Impl rides in CreateWindowExW's last argument and stays in the
// window's user data.
Win32Host::Impl* Win32Host::Impl::Attach(HWND hwnd, UINT message, LPARAM lParam)
{
    // Messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, find the user data still
    // null. The window procedures therefore have to cope with a null result.
    if (message == WM_NCCREATE) {
        auto* impl = static_cast<Impl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl));
        return impl;
    }
    return reinterpret_cast<Impl*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// No class gets a background brush, so each window procedure answers WM_ERASEBKGND itself. The
// picture and full-screen classes start as copies of the form's and change only what differs.
void Win32Host::Impl::RegisterClasses() const
{
    WNDCLASSEXW formClass{};
    formClass.cbSize = sizeof formClass;
    formClass.lpfnWndProc = &FormProc;
    formClass.hInstance = instance;
    formClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    formClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));  // the program's icon, when it has one
    formClass.lpszClassName = kFormClass;
    ::RegisterClassExW(&formClass);

    WNDCLASSEXW pictureClass = formClass;
    pictureClass.lpfnWndProc = &PictureProc;
    pictureClass.hIcon = nullptr;
    pictureClass.lpszClassName = kPictureClass;
    ::RegisterClassExW(&pictureClass);

    WNDCLASSEXW fullScreenClass = formClass;
    fullScreenClass.lpfnWndProc = &FullScreenProc;
    fullScreenClass.lpszClassName = kFullScreenClass;
    ::RegisterClassExW(&fullScreenClass);
}

// The brush must exist before the window can be erased, and the window before its DPI can be
// asked. Everything is therefore created at designed or zero size and brought to scale at the end.
// The window stays hidden until Run.
void Win32Host::Impl::BuildWindow()
{
    const TFormLayout& layout = form->Layout();
    face = ::CreateSolidBrush(static_cast<COLORREF>(layout.Color & 0xFFFFFF));  // $00BBGGRR is a COLORREF
    RegisterClasses();
    window = ::CreateWindowExW(WS_EX_CONTROLPARENT, kFormClass, Wide(layout.Caption).c_str(),
                               WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, layout.Left, layout.Top, layout.Width,
                               layout.Height, nullptr, nullptr, instance, this);
    dpi = DpiOf(window);

    // Tab follows the z-order of the child windows, which is the order they are created in, hence
    // the sort. Equal tab orders keep the form's component order, and controls with a negative one
    // get no window here.
    std::vector<TControl*> ordered;
    for (TComponent* component : form->Components())
        if (auto* control = dynamic_cast<TControl*>(component); control && control->TabOrder() >= 0)
            ordered.push_back(control);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TControl* a, const TControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (TControl* control : ordered) {
        // Taken before the push, so the number is 100 plus the control's index: the first control
        // is 100, the second 101. Command reverses this.
        const int id = kFirstControlId + static_cast<int>(controls.size());
        controls.push_back({control, BuildControl(*control, id)});
    }
    for (TComponent* component : form->Components()) {
        // The first image alone gets a window; later ones are passed over.
        if (auto* picture = dynamic_cast<TImage*>(component); picture && !image) {
            image = picture;
            pictureWindow = ::CreateWindowExW(0, kPictureClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window, nullptr,
                                              instance, this);
        }
    }
    ticks = std::make_unique<TickSource>(window, kTickMessage);
    for (TComponent* component : form->Components())
        if (auto* timer = dynamic_cast<TTimer*>(component)) {
            // Pushed before it is bound, because binding may start the timer, and its ticks are
            // looked up by this index.
            timers.push_back(timer);
            BindTimer(*timer, static_cast<unsigned>(timers.size() - 1));
        }
    // Disabling the form makes Windows withhold mouse and keyboard input from its window; Key
    // checks Enabled separately.
    form->SetHostHook([this] { ::EnableWindow(window, form->Enabled()); });
    LayOut();
    // The designed size is the outer one, at the designed DPI.
    ::SetWindowPos(window, nullptr, 0, 0, Scaled(layout.Width), Scaled(layout.Height),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Makes the native window for one control, at zero size until LayOut places it. A control of
// another kind gets an empty static window, so that it still has an entry and its number stays in
// step with the vector.
HWND Win32Host::Impl::BuildControl(TControl& control, int id)
{
    // For a child window the menu argument carries the control's number, which comes back in
    // WM_COMMAND.
    const auto menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    if (auto* button = dynamic_cast<TButton*>(&control))
        return ::CreateWindowExW(0, L"BUTTON", Wide(button->Caption()).c_str(), child | BS_PUSHBUTTON, 0, 0, 0, 0,
                                 window, menu, instance, nullptr);
    if (auto* box = dynamic_cast<TCheckBox*>(&control)) {
        HWND hwnd = ::CreateWindowExW(0, L"BUTTON", Wide(box->Caption()).c_str(), child | BS_AUTOCHECKBOX, 0, 0, 0, 0,
                                      window, menu, instance, nullptr);
        // BM_SETCHECK sends no BN_CLICKED, so this needs no guard like the edit box's.
        const auto sync = [hwnd, box] {
            ::SendMessageW(hwnd, BM_SETCHECK, box->Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
        };
        box->SetHostHook(sync);
        sync();
        return hwnd;
    }
    if (auto* edit = dynamic_cast<TEdit*>(&control)) {
        HWND hwnd = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", Wide(edit->Text()).c_str(), child | ES_AUTOHSCROLL, 0,
                                      0, 0, 0, window, menu, instance, nullptr);
        edit->SetHostHook([this, hwnd, edit] {
            // SetWindowTextW makes the edit box send EN_CHANGE before it returns. The flag around
            // the call keeps Command from taking the program's own text for typing.
            settingText = true;
            ::SetWindowTextW(hwnd, Wide(edit->Text()).c_str());
            settingText = false;
        });
        return hwnd;
    }
    return ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window, menu, instance, nullptr);
}

// Starts or stops the tick source to match the timer, once now and again whenever the timer calls
// its host hook.
void Win32Host::Impl::BindTimer(TTimer& timer, unsigned id)
{
    const auto sync = [this, &timer, id] {
        if (!timer.Active()) return ticks->Stop(id);
        const unsigned interval = timer.Interval();
        // At speed 1 the interval passes unchanged; otherwise it is divided, rounded and kept at 1
        // or more. At speed 4, an interval of 30 gives 7.5 and so 8, while 1 gives 0.25, which
        // would round to 0 and is raised to 1.
        ticks->Start(id, speed == 1 ? interval : static_cast<unsigned>(std::max(1L, std::lround(interval / speed))));
    };
    timer.SetHostHook(sync);
    sync();
}

// The controls and the picture at their designed places, and the form's
// font, at the window's DPI.
void Win32Host::Impl::LayOut()
{
    const TFont& designed = form->Layout().Font;
    HFONT previous = font;
    // A negative height asks for the character height rather than the cell height, whatever the
    // sign of the designed one: 11 at 144 DPI is requested as -17.
    font = ::CreateFontW(-Scaled(std::abs(designed.Height)), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                         Wide(designed.Name).c_str());
    const auto place = [this](HWND hwnd, const TControl& control) {
        ::SetWindowPos(hwnd, nullptr, Scaled(control.Left()), Scaled(control.Top()), Scaled(control.Width()),
                       Scaled(control.Height()), SWP_NOZORDER | SWP_NOACTIVATE);
    };
    for (const Control& control : controls) {
        place(control.Window, *control.Component);
        ::SendMessageW(control.Window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    if (pictureWindow) place(pictureWindow, *image);
    // WM_SETFONT doesn't hand over ownership, so the old font may go only after each control has
    // been given the new one.
    if (previous) ::DeleteObject(previous);
}

// Runs a handler by way of the application, then asks the image once whether it changed. However
// often the handler painted, that costs one invalidation per window, and the painting itself waits
// for WM_PAINT.
void Win32Host::Impl::Deliver(const std::function<void()>& handler)
{
    application->Dispatch(handler);
    if (!image || !image->TakeChanged()) return;
    ::InvalidateRect(pictureWindow, nullptr, FALSE);
    if (fullScreen && ::IsWindowVisible(fullScreen)) ::InvalidateRect(fullScreen, nullptr, FALSE);
}

void Win32Host::Impl::Command(int id, int code)
{
    const size_t index = static_cast<size_t>(id - kFirstControlId);
    // Also turns away the IDOK and IDCANCEL of Enter and Esc, and notifications sent while a
    // control is still being created and not yet in the vector.
    if (id < kFirstControlId || index >= controls.size()) return;
    HWND hwnd = controls[index].Window;
    TControl* control = controls[index].Component;
    if (auto* button = dynamic_cast<TButton*>(control); button && code == BN_CLICKED) {
        Deliver([button] { button->Click(); });
    } else if (auto* box = dynamic_cast<TCheckBox*>(control); box && code == BN_CLICKED) {
        // An automatic check box has already flipped itself when BN_CLICKED arrives, so its state
        // is copied to the component, not toggled again.
        box->SetChecked(::SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED);
    } else if (auto* edit = dynamic_cast<TEdit*>(control); edit && code == EN_CHANGE && !settingText) {
        // One more character than the length makes room for the terminator, and the returned count
        // leaves it out: "50" needs 3 characters and is cut back to 2.
        std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
        text.resize(static_cast<size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
        edit->TextEdited(Utf8FromWide(text));
    }
}

// The box is shown from the event loop, not from inside the handler whose
// error it reports; its own loop goes on delivering ticks and paints.
void Win32Host::Impl::ShowReport()
{
    if (!report) return;
    // Moved out before the box opens, because a tick delivered by the box's loop can file another
    // report, which needs the slot free.
    Report shown = std::move(*report);
    report.reset();
    HWND owner = fullScreen && ::IsWindowVisible(fullScreen) ? fullScreen : window;
    ::MessageBoxW(owner, shown.text.c_str(), shown.caption.c_str(), MB_OK | MB_ICONSTOP);
    // Called without a check, so whoever files a report must supply a callable.
    shown.closed();
}

// The window's own keys, wherever the focus is: F11 (and Esc in full
// screen), Ctrl+S, and Ctrl+C but in the edit box, which copies its text.
bool Win32Host::Impl::Key(const MSG& message)
{
    // Returns true when the key is used up, and Run then passes the message no further. Without an
    // image, or with the form disabled, these keys do nothing here.
    if (message.message != WM_KEYDOWN || !image || !form->Enabled()) return false;
    const bool inFullScreen = fullScreen && message.hwnd == fullScreen;
    if (message.wParam == VK_F11 || (inFullScreen && message.wParam == VK_ESCAPE)) {
        toggleFullScreen();
        return true;
    }
    // A negative key state means the key is down. Alt must be up, because AltGr arrives as Ctrl
    // with Alt and is used for typing characters.
    if (::GetKeyState(VK_CONTROL) >= 0 || ::GetKeyState(VK_MENU) < 0) return false;
    if (message.wParam == 'S') {
        SavePicture(Shown(), PictureArea(*image, form->Layout().Color));
        return true;
    }
    // Class names match without regard to case when a window is created, but this returns the
    // registered spelling, "Edit", although BuildControl asks for "EDIT".
    wchar_t className[16] = {};
    ::GetClassNameW(message.hwnd, className, 16);
    if (message.wParam == 'C' && std::wstring(className) != L"Edit") {
        CopyPicture(Shown(), PictureArea(*image, form->Layout().Color));
        return true;
    }
    return false;
}

void Win32Host::Impl::ShowPictureMenu(POINT where)
{
    std::vector<MenuEntry> entries;
    // Copied into the entries below, because ticks can go on changing the image while the menu or
    // a dialog is open.
    const TBitmap shown = PictureArea(*image, form->Layout().Color);  // the picture of this moment
    entries.push_back({L"Save picture...\tCtrl+S", false, [this, shown] { SavePicture(Shown(), shown); }});
    entries.push_back({L"Copy picture\tCtrl+C", false, [this, shown] { CopyPicture(Shown(), shown); }});
    entries.push_back({L"Full screen\tF11", Shown() == fullScreen, toggleFullScreen});
    entries.push_back({});
    // Each button with a mode timer is offered too, along with whether that timer is enabled.
    // Choosing it takes the same path as a click on the button, so it also works in full screen,
    // where the buttons are hidden.
    for (TComponent* component : form->Components())
        if (auto* button = dynamic_cast<TButton*>(component); button && button->ModeTimer())
            entries.push_back({Wide(button->Caption()), button->ModeTimer()->Enabled(),
                               [this, button] { Deliver([button] { button->Click(); }); }});
    entries.push_back({});
    entries.push_back({L"About", false, [this] { ShowAbout(Shown()); }});
    ShowMenu(Shown(), where, entries);
}

void Win32Host::Impl::PaintPicture(HWND hwnd)
{
    PAINTSTRUCT paint;
    // BeginPaint also marks the area as painted; without it Windows would go on sending WM_PAINT.
    HDC dc = ::BeginPaint(hwnd, &paint);
    RECT client;
    ::GetClientRect(hwnd, &client);
    if (const TBitmap* picture = image->Picture())
        painter.Draw(dc, *picture, client);
    else
        ::FillRect(dc, &client, face);  // nothing painted yet: the form's face
    ::EndPaint(hwnd, &paint);
}

LRESULT CALLBACK Win32Host::Impl::FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Impl* impl = Attach(hwnd, message, lParam);
    return impl ? impl->OnForm(hwnd, message, wParam, lParam) : ::DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT Win32Host::Impl::OnForm(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kTickMessage:
        // The tick source decides whether a tick message still counts; one it turns down runs no
        // handler. The source is null before the timers are set up and after the window is
        // destroyed.
        if (ticks && ticks->Take(wParam, lParam)) {
            TTimer* timer = timers.at(wParam);
            Deliver([timer] { timer->Tick(); });
        }
        return 0;
    case kReportMessage:
        ShowReport();
        return 0;
    case WM_COMMAND:
        Command(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_ERASEBKGND: {
        RECT client;
        ::GetClientRect(hwnd, &client);
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, face);
        return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // The check box's and the buttons' surroundings in the form's face.
        ::SetBkColor(reinterpret_cast<HDC>(wParam), static_cast<COLORREF>(form->Layout().Color & 0xFFFFFF));
        // Windows paints the control's background with the returned brush but doesn't take it
        // over; it stays the Impl's to delete.
        return reinterpret_cast<LRESULT>(face);
    case 0x02E0: {  // WM_DPICHANGED: the window moved to a monitor of another DPI
        // Stored before LayOut, which scales by it. The suggested rectangle is already in the new
        // DPI's pixels and isn't scaled again.
        dpi = HIWORD(wParam);
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        ::SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                       suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
        LayOut();
        return 0;
    }
    case WM_CLOSE:
        ::DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        // The ticks stop while the window they are sent to still exists. Clearing the pointer then
        // tells the other methods that it is gone, and the quit message ends Run's loop.
        ticks.reset();
        window = nullptr;
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK Win32Host::Impl::PictureProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Impl* impl = Attach(hwnd, message, lParam);
    if (impl && message == WM_PAINT) {
        impl->PaintPicture(hwnd);
        return 0;
    }
    if (impl && message == WM_CONTEXTMENU) {
        // The coordinates are signed: left of or above the primary monitor they are negative. The
        // cast reads 0xFFF6 as -10, not 65526.
        impl->ShowPictureMenu({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return 0;
    }
    if (message == WM_ERASEBKGND) return 1;  // WM_PAINT covers all of it
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK Win32Host::Impl::FullScreenProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Impl* impl = Attach(hwnd, message, lParam);
    if (!impl) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(hwnd, &paint);
        RECT client;
        ::GetClientRect(hwnd, &client);
        if (const TBitmap* picture = impl->image->Picture()) {
            impl->painter.DrawFitted(dc, *picture, client);
        } else {
            // Before the first paint, the picture area shows the form's face.
            const TBitmap unpainted = PictureArea(*impl->image, impl->form->Layout().Color);
            impl->painter.DrawFitted(dc, unpainted, client);
        }
        ::EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_CONTEXTMENU:
        impl->ShowPictureMenu({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return 0;
    case WM_CLOSE:  // closing full screen closes the program, as closing the window does
        ::PostMessageW(impl->window, WM_CLOSE, 0, 0);
        return 0;
    default:
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

Win32Host::Win32Host() : impl(std::make_unique<Impl>())
{
    // Has to happen before the first window is created, since Windows fixes the awareness by then.
    BecomeDpiAware();
    impl->toggleFullScreen = [this] { ToggleFullScreen(); };
}

// Defined here because deleting the Impl needs its complete type, which the header only declares.
Win32Host::~Win32Host() = default;

void Win32Host::AdoptForm(TApplication& application, TForm& form)
{
    // Updated for each form adopted, while the window is built for the first one alone.
    impl->application = &application;
    if (impl->form) return;  // the main form alone has a window
    impl->form = &form;
    impl->BuildWindow();
}

// Must be above zero, as intervals are divided by it. A timer that is already running keeps its
// pace until its hook runs again.
void Win32Host::SetSpeed(double speed) { impl->speed = speed; }

void Win32Host::StartFullScreen() { impl->startFullScreen = true; }

void Win32Host::ToggleFullScreen()
{
    if (!impl->image || !impl->window) return;
    // On the way back the form is shown before the full-screen window is hidden, so one of the
    // program's windows is visible throughout.
    if (impl->fullScreen && ::IsWindowVisible(impl->fullScreen)) {
        ::ShowWindow(impl->window, SW_SHOW);
        ::ShowWindow(impl->fullScreen, SW_HIDE);
        ::SetForegroundWindow(impl->window);
        return;
    }
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(impl->window, MONITOR_DEFAULTTONEAREST), &monitor);
    // The whole monitor, including the part under the taskbar, which the work area would leave
    // out.
    const RECT& area = monitor.rcMonitor;
    if (!impl->fullScreen)
        impl->fullScreen = ::CreateWindowExW(0, kFullScreenClass, Wide(impl->form->Layout().Caption).c_str(), WS_POPUP,
                                             0, 0, 0, 0, nullptr, nullptr, impl->instance, impl.get());
    ::SetWindowPos(impl->fullScreen, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                   SWP_SHOWWINDOW);
    ::ShowWindow(impl->window, SW_HIDE);
    ::SetForegroundWindow(impl->fullScreen);
    ::SetFocus(impl->fullScreen);
}

void Win32Host::Run(TForm& mainForm)
{
    if (&mainForm != impl->form || !impl->window) return;
    ::ShowWindow(impl->window, SW_SHOWNORMAL);
    ::UpdateWindow(impl->window);
    if (!impl->controls.empty()) ::SetFocus(impl->controls.front().Window);
    if (impl->startFullScreen) ToggleFullScreen();
    MSG message;
    // Zero means the quit message and -1 an error; both end the loop.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Key looks first, because IsDialogMessageW dispatches the messages it handles itself. It
        // gets only what concerns the form and its children, so messages for the full-screen
        // window go on to the ordinary dispatch.
        if (impl->Key(message)) continue;
        if (impl->window && ::IsDialogMessageW(impl->window, &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

void Win32Host::ShowErrorBox(const std::string& caption, const std::string& text, std::function<void()> closed)
{
    impl->report = Impl::Report{Wide(caption), Wide(text), std::move(closed)};
    // Posting lets the current handler finish first. With no window, or when the post fails, the
    // box is shown right here, so that the report and its callback aren't lost.
    if (!impl->window || !::PostMessageW(impl->window, kReportMessage, 0, 0)) impl->ShowReport();
}

std::optional<double> Win32Host::PersonsClockMs() const
{
    // The steady clock never runs backwards, even when the system time is changed.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - impl->started).count();
}
