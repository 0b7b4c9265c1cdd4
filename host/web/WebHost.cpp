/*
 * Shows a form in a web page and carries the page's events back to the form's components.
 * AdoptForm gives each component an id, its index in `components`, builds it on the page and sets
 * hooks that pass on later changes of checks, texts and timers. The exported functions at the end
 * reach the host through a global pointer, so a form must be adopted before the page calls them.
 * Clicks and timer ticks go through Deliver, which runs the handler and then sends the pictures
 * that changed.
 */
#include "host/web/WebHost.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>

// The page's side, in WebHost.js.
extern "C" {
void verdigris_form(const char* caption, int width, int height, const char* face, const char* font, int fontHeight);
void verdigris_button(int id, const char* name, const char* caption, int left, int top, int width, int height,
                      int tabOrder);
void verdigris_check_box(int id, const char* name, const char* caption, int left, int top, int width, int height,
                         int tabOrder, bool checked);
void verdigris_edit(int id, const char* name, const char* text, int left, int top, int width, int height, int tabOrder);
void verdigris_picture(int id, const char* name, int left, int top, int width, int height);
void verdigris_set_checked(int id, bool checked);
void verdigris_set_text(int id, const char* text);
void verdigris_show_picture(int id, const uint32_t* rgba, int width, int height);
void verdigris_timer(int id, unsigned interval);  // 0 stops it
void verdigris_show_form(int enabled);
void verdigris_show_error(const char* caption, const char* text);
void verdigris_mode(int buttonId, int timerId);
}

namespace {

WebHost* theHost = nullptr;  // the page has one window, so one host

std::string CssColour(TColor color)
{
    // Room for the sign, six digits and the closing zero. The mask drops the top byte, which would
    // make eight digits: 0xFF336699 gives #336699.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(PixelOf(color) & 0xFFFFFFu));
    return text;
}

}  // namespace

void WebHost::AdoptForm(TApplication& app, TForm& adopted)
{
    application = &app;
    if (form) return;  // the page shows the main form alone
    form = &adopted;
    theHost = this;
    const TFormLayout& layout = adopted.Layout();
    verdigris_form(layout.Caption.c_str(), layout.Width, layout.Height, CssColour(layout.Color).c_str(),
                   layout.Font.Name.c_str(), layout.Font.Height);
    // A component is added before it is built, so its id is the last index, from 0 up. Those Build
    // shows nothing for take an id too, which keeps ids and indexes equal.
    for (TComponent* component : adopted.Components()) {
        components.push_back(component);
        Build(*component, static_cast<int>(components.size()) - 1);
    }
    adopted.SetHostHook([&adopted] { verdigris_show_form(adopted.Enabled()); });
    // The picture's menu lists the modes, as on the desktop: the buttons that
    // run a timer, in the form's order.
    for (TComponent* component : adopted.Components())
        if (auto* button = dynamic_cast<TButton*>(component); button && button->ModeTimer())
            verdigris_mode(IdOf(*button), IdOf(*button->ModeTimer()));
}

// Searches by address; a component not in the list would give the list's size, which is no valid
// id. AdoptForm asks only once the list is full, since a button may come before its timer.
int WebHost::IdOf(const TComponent& component) const
{
    return static_cast<int>(std::find(components.begin(), components.end(), &component) - components.begin());
}

void WebHost::Build(TComponent& component, int id)
{
    const char* name = component.Name().c_str();
    if (auto* button = dynamic_cast<TButton*>(&component)) {
        TBounds b = button->Bounds();
        verdigris_button(id, name, button->Caption().c_str(), b.Left, b.Top, b.Width, b.Height, button->TabOrder());
    } else if (auto* box = dynamic_cast<TCheckBox*>(&component)) {
        TBounds b = box->Bounds();
        verdigris_check_box(id, name, box->Caption().c_str(), b.Left, b.Top, b.Width, b.Height, box->TabOrder(),
                            box->Checked());
        box->SetHostHook([id, box] { verdigris_set_checked(id, box->Checked()); });
    } else if (auto* edit = dynamic_cast<TEdit*>(&component)) {
        TBounds b = edit->Bounds();
        verdigris_edit(id, name, edit->Text().c_str(), b.Left, b.Top, b.Width, b.Height, edit->TabOrder());
        edit->SetHostHook([id, edit] { verdigris_set_text(id, edit->Text().c_str()); });
    } else if (auto* image = dynamic_cast<TImage*>(&component)) {
        TBounds b = image->Bounds();
        verdigris_picture(id, name, b.Left, b.Top, b.Width, b.Height);
        pictures.push_back({id, image, {}});
    } else if (auto* timer = dynamic_cast<TTimer*>(&component)) {
        // An inactive timer is sent as interval 0. The hook also runs once right away, because the
        // timer may have been active before it was set.
        auto sync = [id, timer] { verdigris_timer(id, timer->Active() ? timer->Interval() : 0); };
        timer->SetHostHook(sync);
        sync();
    }
}

void WebHost::Run(TForm& mainForm)
{
    verdigris_show_form(mainForm.Enabled());
    // Leaves main without shutting the runtime down, so the page can go on calling the exported
    // functions. It does not return.
    emscripten_exit_with_live_runtime();
}

// Pictures are looked at only after the handler has run, so one that draws many times still costs
// one transfer for each picture.
void WebHost::Deliver(const std::function<void()>& handler)
{
    application->Dispatch(handler);
    for (Picture& picture : pictures)
        if (picture.Image->TakeChanged()) ShowPicture(picture);
}

// The canvas takes bytes R, G, B, A, that is words 0xAABBGGRR on this
// little-endian machine; the picture holds 0xFFRRGGBB words.
void WebHost::ShowPicture(Picture& picture)
{
    const TBitmap& bitmap = *picture.Image->Picture();
    const size_t count = static_cast<size_t>(bitmap.Width()) * bitmap.Height();
    // The words are kept with the picture, so frames of the same size reuse their memory.
    picture.Rgba.resize(count);
    // One index runs through all rows from the first, which relies on their lying one after
    // another without gaps.
    const uint32_t* from = bitmap.Scanline(0);
    uint32_t* to = picture.Rgba.data();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t pixel = from[i];
        // Green and alpha stay, red and blue change places: 0xFF112233 becomes 0xFF332211, which
        // lies in memory as 11 22 33 FF.
        to[i] = (pixel & 0xFF00FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
    }
    verdigris_show_picture(picture.Id, to, bitmap.Width(), bitmap.Height());
}

void WebHost::ShowErrorBox(const std::string& caption, const std::string& text, std::function<void()> closed)
{
    // Stored before the page is asked, so it is in place whenever the answer comes. This call does
    // not wait for the person.
    reportClosed = std::move(closed);
    verdigris_show_error(caption.c_str(), text.c_str());
}

std::optional<double> WebHost::PersonsClockMs() const { return emscripten_get_now(); }

void WebHost::Clicked(int id)
{
    // A disabled form ignores clicks. An id of some other kind of component does nothing, and one
    // out of range makes at() throw.
    if (!form->Enabled()) return;
    if (auto* button = dynamic_cast<TButton*>(components.at(id))) Deliver([button] { button->Click(); });
}

void WebHost::Toggled(int id, bool checked)
{
    // Goes straight to the box and not through Deliver, so no pictures are sent here.
    if (auto* box = dynamic_cast<TCheckBox*>(components.at(id))) box->SetChecked(checked);
}

void WebHost::Edited(int id, std::string text)
{
    if (auto* edit = dynamic_cast<TEdit*>(components.at(id))) edit->TextEdited(std::move(text));
}

void WebHost::TimerFired(int id)
{
    // Unlike a click, a tick is delivered even while the form is disabled.
    if (auto* timer = dynamic_cast<TTimer*>(components.at(id))) Deliver([timer] { timer->Tick(); });
}

void WebHost::ReportClosed()
{
    if (!reportClosed) return;
    // Taken out and cleared before the call, so `closed` may open another error box and its new
    // handler is not wiped afterwards.
    auto closed = std::move(reportClosed);
    reportClosed = nullptr;
    closed();
}

// The page's events.
extern "C" {
EMSCRIPTEN_KEEPALIVE void verdigris_clicked(int id) { theHost->Clicked(id); }
EMSCRIPTEN_KEEPALIVE void verdigris_toggled(int id, int checked) { theHost->Toggled(id, checked != 0); }
// The text is copied into a string for the call, so the page's memory need only last until this
// returns.
EMSCRIPTEN_KEEPALIVE void verdigris_edited(int id, const char* text) { theHost->Edited(id, text); }
EMSCRIPTEN_KEEPALIVE void verdigris_timer_fired(int id) { theHost->TimerFired(id); }
EMSCRIPTEN_KEEPALIVE void verdigris_report_closed() { theHost->ReportClosed(); }
}
