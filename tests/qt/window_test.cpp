// The real window on Qt's offscreen platform: its layout, and a click that
// starts a mode.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "QtSession.h"
#include "window/Identity.h"

namespace {

// Drives a real window with mouse and key events, then checks the result in the widgets or in the
// form behind them. The session is a base of the fixture, so each test starts with a window of its
// own. Find looks widgets up by the text they show at that moment, so the tests depend on the
// exact captions and on the edit box starting out as "50".
class QtWindow : public testing::Test, protected QtSession {
protected:
    template <class Widget>
    Widget* Find(const QString& text) const
    {
        for (Widget* widget : window->findChildren<Widget*>()) {
            if constexpr (std::is_same_v<Widget, QLineEdit>) {
                if (widget->text() == text) return widget;
            } else if (widget->text() == text) {
                return widget;
            }
        }
        // Null when nothing matches. The match is exact, so "Flow" does not find "Flow toggle"; of
        // several matches the first child wins.
        return nullptr;
    }
};

// The program names its desktop entry (Wayland's app_id) and carries the
// installed icon as its window icon, with the designed caption kept.
TEST_F(QtWindow, ProgramIdentityIsTheInstalledEntryAndIcon)
{
    SetProgramIdentity();
    EXPECT_EQ(QGuiApplication::desktopFileName(), "org.example.verdigris");
    const QIcon icon = window->windowIcon();
    EXPECT_TRUE(icon.availableSizes().contains(QSize(64, 64)));
    EXPECT_EQ(icon.pixmap(64, 64).toImage().pixelColor(32, 32).alpha(), 255);  // drawn, not blank
    EXPECT_EQ(window->windowTitle(), "Form1");
}

TEST_F(QtWindow, ControlsAtTheirDesignedPlaces)
{
    EXPECT_EQ(window->windowTitle(), "Form1");
    struct Row {
        QString text;
        QRect geometry;
    };
    for (const Row& row : {Row{"Start", {24, 488, 75, 25}}, Row{"Flow toggle", {232, 488, 75, 25}},
                           Row{"Frac", {320, 488, 75, 25}}, Row{"Line", {408, 488, 75, 25}}}) {
        QPushButton* button = Find<QPushButton>(row.text);
        ASSERT_NE(button, nullptr) << row.text.toStdString();
        EXPECT_EQ(button->geometry(), row.geometry) << row.text.toStdString();
    }
    QCheckBox* flow = Find<QCheckBox>("Flow");
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->geometry(), QRect(112, 496, 97, 17));
    EXPECT_FALSE(flow->isChecked());
    QLineEdit* edit = Find<QLineEdit>("50");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->geometry(), QRect(496, 488, 57, 21));
}

TEST_F(QtWindow, TabOrderFollowsTheLayout)
{
    QWidget* widget = Find<QPushButton>("Start");
    QStringList order;
    // Walks the focus chain itself, without key events, so the window need not be active. Six
    // rounds cover the six controls once; widgets that take no focus are skipped.
    for (int i = 0; i < 6; ++i) {
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) order << button->text();
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) order << edit->text();
        widget = widget->nextInFocusChain();
        while (widget->focusPolicy() == Qt::NoFocus) widget = widget->nextInFocusChain();
    }
    EXPECT_EQ(order, (QStringList{"Start", "Flow", "Flow toggle", "Frac", "Line", "50"}));
}

// Tab and Shift+Tab pressed as a person presses them: every stop is a
// control, none is the window itself, and the order wraps around.
TEST_F(QtWindow, TabKeyCyclesThroughTheControlsAlone)
{
    // Without an active window there is no focus widget, and the key presses below would have no
    // target.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto label = [](QWidget* widget) {
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
        // A stop that is neither button nor edit box shows up by its class name, so a failure
        // tells what took the focus.
        return QString(widget ? widget->metaObject()->className() : "nothing");
    };
    auto stops = [&](Qt::Key key) {
        Find<QPushButton>("Start")->setFocus();
        QStringList order;
        // Each stop is noted before the key is pressed: "Start" comes first, and the seventh
        // entry, after six presses, shows the wrap.
        for (int i = 0; i < 7; ++i) {
            order << label(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), key);
        }
        return order.join(" > ").toStdString();
    };
    EXPECT_EQ(stops(Qt::Key_Tab), "Start > Flow > Flow toggle > Frac > Line > 50 > Start");
    EXPECT_EQ(stops(Qt::Key_Backtab), "Start > 50 > Line > Frac > Flow toggle > Flow > Start");
}

TEST_F(QtWindow, ClickingStartEnablesTimer1AndPaints)
{
    QTest::mouseClick(Find<QPushButton>("Start"), Qt::LeftButton);
    EXPECT_TRUE(form->Timer1.Enabled());
    // Ticks are delivered only while the event loop runs, which this wait does.
    QTest::qWait(100);
    EXPECT_NE(form->Image1.Picture(), nullptr);
    QTest::mouseClick(Find<QPushButton>("Start"), Qt::LeftButton);
    EXPECT_FALSE(form->Timer1.Enabled());
}

TEST_F(QtWindow, TypingReachesTheEditBoxAndTheBoxFollowsCode)
{
    QLineEdit* edit = Find<QLineEdit>("50");
    // With the old text selected, typing replaces it; otherwise "50" would remain in the result.
    edit->selectAll();
    QTest::keyClicks(edit, "abc");
    EXPECT_EQ(form->eMaxLength.Text(), "abc");
    QCheckBox* flow = Find<QCheckBox>("Flow");
    // A check box reacts only over its mark and caption. The default target, the middle of a box
    // 97 wide, could fall in the empty space right of the short "Flow"; x = 5 hits the mark.
    QTest::mouseClick(flow, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_TRUE(form->CBFlow.Checked());
    form->CBFlow.SetChecked(false);
    EXPECT_FALSE(flow->isChecked());
}

}  // namespace
