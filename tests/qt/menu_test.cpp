// The picture's right-click menu: saving, copying, full screen, the four
// modes with check marks for those that run, and About. Nothing of it shows
// until the right-click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "QtSession.h"
#include "host/qt/PictureWidget.h"
#include "host/qt/ScaledPicture.h"
#include "host/qt/WindowExtras.h"

namespace {

class PictureMenu : public testing::Test, protected QtSession {
protected:
    PictureMenu() { picture = static_cast<QScrollArea*>(window)->widget()->findChild<PictureWidget*>(); }

    // Right-clicks the picture, through the window as the display delivers
    // it, and returns the menu that opened.
    QMenu* RightClick()
    {
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, picture->mapTo(window, QPoint(300, 200)));
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    // The menu's entries, separators left out.
    static QStringList Entries(QMenu* menu)
    {
        QStringList entries;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) entries << action->text();
        return entries;
    }
    inline static const QStringList kEntries{"Save picture...", "Copy picture", "Full screen", "Start",
                                             "Flow toggle",     "Frac",         "Line",        "About"};

    static QAction* Entry(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions())
            if (action->text() == text) return action;
        return nullptr;
    }

    // Chooses an entry as a person does: opens the menu and triggers it.
    void Choose(const QString& text)
    {
        QMenu* menu = RightClick();
        ASSERT_NE(menu, nullptr);
        QAction* action = Entry(menu, text);
        ASSERT_NE(action, nullptr) << text.toStdString();
        action->trigger();
        menu->close();
    }

    // The modes' entries that are checked in a freshly opened menu.
    QStringList CheckedModes()
    {
        QMenu* menu = RightClick();
        QStringList checked;
        for (QAction* action : menu->actions())
            if (action->isChecked()) checked << action->text();
        menu->close();
        return checked;
    }

    template <class Widget>
    static Widget* Visible()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<Widget*>(widget); found && found->isVisible()) return found;
        return nullptr;
    }

    PictureWidget* picture = nullptr;
};

TEST_F(PictureMenu, NothingShowsUntilTheRightClick)
{
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(window->findChildren<QMenuBar*>().isEmpty());
    EXPECT_TRUE(window->findChildren<QMenu*>().isEmpty());
    QWidgetList shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible()) shown << widget;
    EXPECT_EQ(shown, QWidgetList{window});

    QMenu* menu = RightClick();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Entries(menu), kEntries);
    EXPECT_EQ(Entry(menu, "Save picture...")->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(Entry(menu, "Copy picture")->shortcut(), QKeySequence("Ctrl+C"));
    EXPECT_TRUE(Entry(menu, "Full screen")->isEnabled());
    EXPECT_FALSE(Entry(menu, "Full screen")->isChecked());
    EXPECT_EQ(Entry(menu, "Full screen")->shortcut(), QKeySequence(Qt::Key_F11));
    menu->close();
}

// Full screen offers what the window does: the same menu (with "Full screen"
// checked, choosing it leaves), Ctrl+S with its dialog over the full-screen
// picture, and Ctrl+C.
class FullScreenMenu : public PictureMenu {
protected:
    FullScreenMenu()
    {
        Choose("Full screen");
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = dynamic_cast<ScaledPicture*>(widget); found && found->isVisible()) view = found;
    }

    QMenu* RightClickView()
    {
        QTest::mouseClick(view->windowHandle(), Qt::RightButton, {}, QPoint(200, 150));
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    ScaledPicture* view = nullptr;
};

TEST_F(FullScreenMenu, OffersTheWindowsMenuWithFullScreenChecked)
{
    ASSERT_NE(view, nullptr);
    QMenu* menu = RightClickView();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Entries(menu), kEntries);
    QAction* full = Entry(menu, "Full screen");
    EXPECT_TRUE(full->isChecked());
    EXPECT_EQ(full->shortcut(), QKeySequence(Qt::Key_F11));
    full->trigger();
    menu->close();
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(FullScreenMenu, AModeCanBeStoppedThere)
{
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(Button("Frac"), Qt::LeftButton);  // as --modes frac would
    QMenu* menu = RightClickView();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Entry(menu, "Frac")->isChecked());
    Entry(menu, "Frac")->trigger();
    menu->close();
    EXPECT_FALSE(form->Timer3.Enabled());
}

TEST_F(FullScreenMenu, CtrlSAndCtrlCWorkThere)
{
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(view));  // shortcuts go to the active window
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(601, 457));
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    QFileDialog* dialog = Visible<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), view);  // over the full-screen picture, not the hidden window
    dialog->reject();
}

// "Full screen" is the host's F11: the picture alone, the window hidden
// until F11 or Esc brings it back.
TEST_F(PictureMenu, FullScreenShowsThePictureAlone)
{
    Choose("Full screen");
    ScaledPicture* view = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<ScaledPicture*>(widget); found && found->isVisible()) view = found;
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(window->isVisible());
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(window->isVisible());
}

// Each mode's entry is a click on its button: the button's own clicked
// signal, its timer switched, and the check mark follows.
TEST_F(PictureMenu, ChoosingAModeClicksItsButton)
{
    const struct {
        const char* caption;
        const TTimer& timer;
    } modes[] = {
        {"Start", form->Timer1}, {"Flow toggle", form->Timer2}, {"Frac", form->Timer3}, {"Line", form->Timer4}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.caption);
        QSignalSpy clicks(Button(mode.caption), &QPushButton::clicked);
        Choose(mode.caption);
        EXPECT_EQ(clicks.count(), 1);
        EXPECT_TRUE(mode.timer.Enabled());
        EXPECT_EQ(CheckedModes(), QStringList{mode.caption});
        Choose(mode.caption);
        EXPECT_EQ(clicks.count(), 2);
        EXPECT_FALSE(mode.timer.Enabled());
        EXPECT_TRUE(CheckedModes().isEmpty());
    }
}

TEST_F(PictureMenu, ChecksShowEveryModeThatRuns)
{
    QTest::mouseClick(Button("Frac"), Qt::LeftButton);
    QTest::mouseClick(Button("Start"), Qt::LeftButton);
    EXPECT_EQ(CheckedModes(), (QStringList{"Start", "Frac"}));
    QTest::mouseClick(Button("Start"), Qt::LeftButton);
    EXPECT_EQ(CheckedModes(), QStringList{"Frac"});
}

TEST_F(PictureMenu, SaveAndCopyDoWhatTheirKeysDo)
{
    QGuiApplication::clipboard()->clear();
    Choose("Copy picture");
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(601, 457));
    Choose("Save picture...");
    QFileDialog* dialog = Visible<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
}

TEST_F(PictureMenu, AboutNamesTheVersionAndTheLicence)
{
    Choose("About");
    QMessageBox* box = Visible<QMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains("Verdigris " VERDIGRIS_VERSION)) << box->text().toStdString();
    EXPECT_TRUE(box->text().contains("MIT licence")) << box->text().toStdString();
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);  // open(), so the modes go on
    box->accept();
}

// Given a way to full screen, the entry offers it.
TEST_F(PictureMenu, FullScreenCallsWhatItIsGiven)
{
    QWidget otherWindow, otherPicture(&otherWindow);
    int calls = 0;
    WindowExtras extras(&otherWindow, &otherPicture, form->Image1, clBtnFace, {}, [&calls] { ++calls; });
    std::unique_ptr<QMenu> menu(extras.BuildMenu(&otherPicture));
    QAction* full = Entry(menu.get(), "Full screen");
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->isEnabled());
    full->trigger();
    EXPECT_EQ(calls, 1);
}

}  // namespace
