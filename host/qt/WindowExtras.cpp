#include "host/qt/WindowExtras.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <stdexcept>

#include "host/qt/BitmapImage.h"
#include "host/qt/PictureFile.h"

WindowExtras::WindowExtras(QWidget* window, QWidget* picture, const TImage& image, TColor face,
                           std::vector<ModeButton> modes, std::function<void()> fullScreen)
    : QObject(window), window(window), image(image), face(face), modes(std::move(modes)),
      fullScreen(std::move(fullScreen)), saveAction(new QAction("Save picture...", this)),
      copyAction(new QAction("Copy picture", this))
{
    // The window's own actions, so their shortcuts work wherever the focus
    // is; the edit box still copies its text with Ctrl+C.
    saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    copyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(saveAction, &QAction::triggered, this, &WindowExtras::SavePicture);
    connect(copyAction, &QAction::triggered, this, &WindowExtras::CopyPicture);
    AddKeysAndMenu(window, picture);
}

void WindowExtras::AttachFullScreen(QWidget* view)
{
    fullScreenView = view;
    AddKeysAndMenu(view, view);
}

// The actions belong to `surface`, so their keys work wherever its focus is;
// a right-click on `menuArea` opens the menu there.
void WindowExtras::AddKeysAndMenu(QWidget* surface, QWidget* menuArea)
{
    surface->addAction(saveAction);
    surface->addAction(copyAction);
    menuArea->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(menuArea, &QWidget::customContextMenuRequested, this, [this, menuArea](const QPoint& where) {
        QMenu* menu = BuildMenu(menuArea);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(menuArea->mapToGlobal(where));
    });
}

QWidget* WindowExtras::Shown() const { return fullScreenView && fullScreenView->isVisible() ? fullScreenView : window; }

QMenu* WindowExtras::BuildMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    menu->addAction(saveAction);
    menu->addAction(copyAction);
    QAction* full = menu->addAction("Full screen");
    full->setEnabled(static_cast<bool>(fullScreen));
    full->setCheckable(true);
    full->setChecked(Shown() != window);
    // Shows the key; F11 itself is the host's, in the window and full screen.
    full->setShortcut(QKeySequence(Qt::Key_F11));
    if (fullScreen) connect(full, &QAction::triggered, fullScreen);
    menu->addSeparator();
    for (const ModeButton& mode : modes) {
        QAction* action = menu->addAction(mode.Button->text());
        action->setCheckable(true);
        action->setChecked(mode.Timer->Enabled());
        // The button's own click, so choosing a mode is a click on it.
        connect(action, &QAction::triggered, mode.Button, &QAbstractButton::click);
    }
    menu->addSeparator();
    connect(menu->addAction("About"), &QAction::triggered, this, &WindowExtras::ShowAbout);
    return menu;
}

void WindowExtras::SavePicture()
{
    // The picture of this moment, not of the moment the person picks a name.
    const TBitmap shown = PictureArea(image, face);
    const QString suggested = DefaultPicturePath(QDateTime::currentDateTime());
    // Qt's file dialog keeps its history, last folder and view in the user's
    // QtProject.conf, shared by every Qt program, and writes them back when
    // it closes; that cannot be switched off. The program keeps no settings
    // of its own, so the user's settings are looked for where no file can be
    // (under /dev/null): the dialog starts afresh and writes nothing.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, "/dev/null");
    QWidget* over = Shown();
    auto* dialog = new QFileDialog(over, "Save picture");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilter("PNG images (*.png)");
    dialog->setDefaultSuffix("png");
    dialog->setDirectory(QFileInfo(suggested).path());
    dialog->selectFile(QFileInfo(suggested).fileName());
    connect(dialog, &QFileDialog::fileSelected, this, [over, shown](const QString& path) {
        try {
            WritePng(shown, path);
        } catch (const std::runtime_error& error) {
            auto* box = new QMessageBox(QMessageBox::Warning, "Save picture", QString::fromStdString(error.what()),
                                        QMessageBox::Ok, over);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        }
    });
    // open(), not exec(): the modes go on while the dialog is up.
    dialog->open();
}

void WindowExtras::CopyPicture() const
{
    const TBitmap shown = PictureArea(image, face);
    QGuiApplication::clipboard()->setImage(ImageOfBitmap(shown).copy());
}

void WindowExtras::ShowAbout() const
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, "About Verdigris",
                                "Verdigris " VERDIGRIS_VERSION
                                "\n\nGrows and animates fractal-looking textures.\n\n"
                                "Released under the MIT licence.",
                                QMessageBox::Ok, Shown());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

WindowExtras* AddWindowExtras(QWidget* window, TForm& form, const std::map<const TControl*, QWidget*>& widgets,
                              std::function<void()> fullScreen)
{
    // The window with a picture gets the extras; its mode buttons are the
    // buttons that run a timer, in the form's order.
    const TImage* image = nullptr;
    std::vector<WindowExtras::ModeButton> modes;
    for (TComponent* component : form.Components()) {
        if (auto* picture = dynamic_cast<const TImage*>(component); picture && !image) image = picture;
        if (auto* button = dynamic_cast<const TButton*>(component); button && button->ModeTimer())
            modes.push_back({qobject_cast<QAbstractButton*>(widgets.at(button)), button->ModeTimer()});
    }
    if (!image) return nullptr;
    return new WindowExtras(window, widgets.at(image), *image, form.Layout().Color, std::move(modes),
                            std::move(fullScreen));
}
