/*
 * Keeps component state and tells the host through its hook after a new value is stored, so a hook
 * that reads the component sees the new state.
 */
#include "toolkit/Controls.h"

TComponent::TComponent(TForm& owner, std::string name) : name(std::move(name))
{
    // A form owns itself; every other component joins its owner's list.
    if (static_cast<TComponent*>(&owner) != this) owner.components.push_back(this);
}

void TCheckBox::SetChecked(bool value)
{
    if (value == checked) return;
    checked = value;
    NotifyHost();
}

void TEdit::SetText(std::string value)
{
    text = std::move(value);
    NotifyHost();
}

TCanvas& TImage::Canvas()
{
    // The canvas holds a reference to the bitmap, so the bitmap is made first; later calls return
    // the same pair with its drawing kept.
    if (!picture) {
        picture = std::make_unique<TBitmap>(Width(), Height(), clWhite);
        canvas = std::make_unique<TCanvas>(*picture);
    }
    // Drawing happens later, through the returned reference, so handing out the canvas counts as a
    // change.
    changed = true;
    return *canvas;
}

TBitmap PictureArea(const TImage& image, TColor face)
{
    if (const TBitmap* picture = image.Picture()) return *picture;
    return TBitmap(image.Width(), image.Height(), face);
}

void TTimer::SetEnabled(bool value)
{
    if (value == enabled) return;
    enabled = value;
    NotifyHost();
}

void TTimer::SetInterval(unsigned value)
{
    if (value == interval) return;
    interval = value;
    NotifyHost();
}

TForm::TForm(std::string name, TFormLayout layout) : TComponent(*this, std::move(name)), layout(std::move(layout)) {}

TComponent* TForm::FindComponent(const std::string& name) const
{
    // With duplicate names the component created first wins.
    for (TComponent* component : components)
        if (component->Name() == name) return component;
    return nullptr;
}

void TForm::SetEnabled(bool value)
{
    if (value == enabled) return;
    enabled = value;
    NotifyHost();
}
