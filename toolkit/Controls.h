// The components a window is made of: a form, its controls and its timers.
// They hold state only; a host (the Qt window or the headless clock) brings
// them to life, and learns of changes made by the program through the
// component's host hook.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Graphics.h"

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

class TForm;

class TComponent : public TObject {
public:
    TComponent(TForm& owner, std::string name);
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const std::string& Name() const { return name; }

    // Called by the component when the program changes what the host shows or
    // schedules. One hook per component, set by the host that adopts it.
    void SetHostHook(std::function<void()> hook) { hostHook = std::move(hook); }

protected:
    void NotifyHost()
    {
        if (hostHook) hostHook();
    }

private:
    std::string name;
    std::function<void()> hostHook;
};

struct TBounds {
    int Left, Top, Width, Height;
};

// A visible control at a fixed place in its form's client area.
class TControl : public TComponent {
public:
    TControl(TForm& owner, std::string name, TBounds bounds, int tabOrder)
        : TComponent(owner, std::move(name)), bounds(bounds), tabOrder(tabOrder)
    {
    }

    int Left() const { return bounds.Left; }
    int Top() const { return bounds.Top; }
    int Width() const { return bounds.Width; }
    int Height() const { return bounds.Height; }
    TBounds Bounds() const { return bounds; }
    int TabOrder() const { return tabOrder; }  // -1: the control takes no focus

private:
    TBounds bounds;
    int tabOrder;
};

class TTimer;

class TButton : public TControl {
public:
    TButton(TForm& owner, std::string name, TBounds bounds, std::string caption, int tabOrder)
        : TControl(owner, std::move(name), bounds, tabOrder), caption(std::move(caption))
    {
    }

    const std::string& Caption() const { return caption; }
    TNotifyEvent OnClick;

    void Click()
    {
        if (OnClick) OnClick(this);
    }

    // A mode's button starts and stops the mode's timer. Hosts offer such
    // buttons beyond the window too (a menu of modes), each shown as on
    // while its timer is enabled; none for a plain button.
    const TTimer* ModeTimer() const { return modeTimer; }
    void SetModeTimer(const TTimer& timer) { modeTimer = &timer; }

private:
    std::string caption;
    const TTimer* modeTimer = nullptr;
};

class TCheckBox : public TControl {
public:
    TCheckBox(TForm& owner, std::string name, TBounds bounds, std::string caption, int tabOrder)
        : TControl(owner, std::move(name), bounds, tabOrder), caption(std::move(caption))
    {
    }

    const std::string& Caption() const { return caption; }
    bool Checked() const { return checked; }
    void SetChecked(bool value);
    // A person's click: flips the box. No program logic is attached to it.
    void Click() { SetChecked(!checked); }

private:
    std::string caption;
    bool checked = false;
};

class TEdit : public TControl {
public:
    TEdit(TForm& owner, std::string name, TBounds bounds, std::string text, int tabOrder)
        : TControl(owner, std::move(name), bounds, tabOrder), text(std::move(text))
    {
    }

    const std::string& Text() const { return text; }
    void SetText(std::string value);
    // What the person typed; the host already shows it.
    void TextEdited(std::string value) { text = std::move(value); }

private:
    std::string text;
};

// A picture area. It shows nothing (the form's face) until the canvas is
// first used, which creates a white off-screen image of the control's size;
// from then on it shows that image at its top-left corner.
class TImage : public TControl {
public:
    TImage(TForm& owner, std::string name, TBounds bounds) : TControl(owner, std::move(name), bounds, -1) {}

    TCanvas& Canvas();
    const TBitmap* Picture() const { return picture.get(); }

    // True once after the canvas has been handed out: the host repaints then.
    bool TakeChanged()
    {
        bool was = changed;
        changed = false;
        return was;
    }

private:
    std::unique_ptr<TBitmap> picture;
    std::unique_ptr<TCanvas> canvas;
    bool changed = false;
};

// The picture area as a person sees it: the form's face colour before the
// first paint, then the picture's off-screen image.
TBitmap PictureArea(const TImage& image, TColor face);

// A non-visual timer. Changing Enabled or Interval to a different value stops
// the countdown and, if the timer is then enabled, starts a fresh one;
// assigning the value it already has changes nothing.
class TTimer : public TComponent {
public:
    TTimer(TForm& owner, std::string name, unsigned interval, bool enabled)
        : TComponent(owner, std::move(name)), interval(interval), enabled(enabled)
    {
    }

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    unsigned Interval() const { return interval; }
    void SetInterval(unsigned value);
    // Ticks only when enabled with a non-zero interval and a handler.
    bool Active() const { return enabled && interval != 0 && OnTimer; }

    TNotifyEvent OnTimer;

    void Tick()
    {
        if (OnTimer) OnTimer(this);
    }

private:
    unsigned interval;
    bool enabled;
};

struct TFont {
    std::string Name;
    int Height;  // negative: character height in pixels, without leading
};

struct TFormLayout {
    std::string Caption;
    int Left, Top, Width, Height;  // outer size, frame and caption included
    TColor Color;
    TFont Font;
};

// A top-level window and the owner of its components.
class TForm : public TComponent {
public:
    TForm(std::string name, TFormLayout layout);

    const TFormLayout& Layout() const { return layout; }
    const std::vector<TComponent*>& Components() const { return components; }
    TComponent* FindComponent(const std::string& name) const;

    // A disabled form takes no clicks or keys; it is disabled while the
    // exception report is up.
    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);

    TNotifyEvent OnCreate;
    void DoCreate()
    {
        if (OnCreate) OnCreate(this);
    }

private:
    friend class TComponent;

    TFormLayout layout;
    std::vector<TComponent*> components;
    bool enabled = true;
};
