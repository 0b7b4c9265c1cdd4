// What the designed window offers beyond its controls, none of it visible
// until asked for: Ctrl+S saves the picture as PNG, Ctrl+C copies it, and a
// right-click on the picture opens a menu with both, full screen (F11), the
// four modes (checked while they run) and About. The full-screen view offers
// the same.
#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <vector>

#include "toolkit/Forms.h"

class QAbstractButton;
class QAction;
class QMenu;
class QWidget;

class WindowExtras : public QObject {
public:
    // A mode's button in the window, and the timer that runs while it is on.
    struct ModeButton {
        QAbstractButton* Button;
        const TTimer* Timer;
    };

    // Lives as long as `window`. The menu's "Full screen" calls `fullScreen`,
    // and is disabled when there is none.
    WindowExtras(QWidget* window, QWidget* picture, const TImage& image, TColor face, std::vector<ModeButton> modes,
                 std::function<void()> fullScreen);

    // Gives the full-screen view the same keys and menu; "Full screen" is
    // checked while it shows.
    void AttachFullScreen(QWidget* view);

    // The picture's menu as things stand now; the caller owns it.
    QMenu* BuildMenu(QWidget* parent) const;

    // Asks where to save the picture shown at this moment, then writes it.
    void SavePicture();
    void CopyPicture() const;
    void ShowAbout() const;

private:
    void AddKeysAndMenu(QWidget* surface, QWidget* menuArea);
    // The window, or the full-screen view while it shows.
    QWidget* Shown() const;

    QWidget* window;
    const TImage& image;
    TColor face;
    std::vector<ModeButton> modes;
    std::function<void()> fullScreen;
    QWidget* fullScreenView = nullptr;
    QAction* saveAction;
    QAction* copyAction;
};

// Gives the window showing `form` its extras, when the form has a picture;
// `widgets` are the form's controls as shown. None for other forms.
WindowExtras* AddWindowExtras(QWidget* window, TForm& form, const std::map<const TControl*, QWidget*>& widgets,
                              std::function<void()> fullScreen);
