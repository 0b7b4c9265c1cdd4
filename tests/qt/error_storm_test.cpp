// A mode whose every tick fails, in the real window: the report comes up
// once and stays the only one, the window is disabled under it, the timer
// keeps ticking (the box runs no event loop of its own), OK holds reports
// back for a moment, long enough to reach the mode's button, and then lets
// the next failing tick report again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <ostream>

#include "QtSession.h"
#include "support/CaseName.h"

namespace {

// Time a person takes to move from OK to the mode's button; reports stay
// held back for longer than this after OK.
constexpr int kPersonsPauseMs = 500;

struct Storm {
    const char* name;
    const char* button;    // the mode's button
    int interval;          // its timer's interval in ms
    const char* walkText;  // typed into the edit box before the mode starts
    bool decayToZeros;     // drive ticks until the field is all zeros first
    const char* message;   // what every report says
    friend std::ostream& operator<<(std::ostream& out, const Storm& p) { return out << p.name; }
};

class ErrorStorm : public testing::TestWithParam<Storm>, protected QtSession {
protected:
    // The running QTimer behind the mode's timer; only that mode runs.
    QTimer* ModeTimer(int interval) const
    {
        for (QTimer* timer : window->findChildren<QTimer*>())
            if (timer->isActive() && timer->interval() == interval) return timer;
        return nullptr;
    }
    static std::vector<QMessageBox*> VisibleBoxes()
    {
        std::vector<QMessageBox*> boxes;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) boxes.push_back(box);
        return boxes;
    }
    // Message boxes that exist, shown or not.
    static int OwnedBoxes()
    {
        int count = 0;
        for (QWidget* widget : QApplication::allWidgets()) count += qobject_cast<QMessageBox*>(widget) != nullptr;
        return count;
    }
    // Clicks OK on the one box that is up.
    static void ClickOk()
    {
        std::vector<QMessageBox*> boxes = VisibleBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        QTest::mouseClick(boxes[0]->button(QMessageBox::Ok), Qt::LeftButton);
    }
    void ExpectOneReport(const Storm& storm)
    {
        std::vector<QMessageBox*> boxes = VisibleBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0]->windowTitle(), "verdigris");
        EXPECT_EQ(boxes[0]->text(), storm.message);
        EXPECT_EQ(boxes[0]->icon(), QMessageBox::Critical);
        EXPECT_EQ(boxes[0]->standardButtons(), QMessageBox::Ok);
        EXPECT_FALSE(window->isEnabled());
    }
};

// The same window, for a case of its own.
class ErrorStormFrac : public ErrorStorm {};

TEST_P(ErrorStorm, OneBoxAtATimeTicksGoOnAndTheButtonStopsTheMode)
{
    const Storm& storm = GetParam();
    QLineEdit* edit = window->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, storm.walkText);
    ASSERT_EQ(form->eMaxLength.Text(), storm.walkText);
    QTest::mouseClick(Button(storm.button), Qt::LeftButton);
    QTimer* timer = ModeTimer(storm.interval);
    ASSERT_NE(timer, nullptr);

    if (storm.decayToZeros) {
        // Halving a fresh seeding reaches zeros after some 1,075 ticks; drive
        // them through the window's own tick delivery rather than wait
        // minutes, then clear the reports they raised.
        // A box with an event loop of its own would stop this loop at the
        // first failing tick; the watchdog closes such boxes so that the test
        // fails rather than hangs. With open() it never gets to run here.
        int closedByWatchdog = 0;
        QTimer watchdog;
        watchdog.callOnTimeout([&] {
            for (QMessageBox* box : VisibleBoxes()) box->done(QMessageBox::Ok), ++closedByWatchdog;
        });
        watchdog.start(100);
        for (int tick = 0; tick < 1100; ++tick) QMetaObject::invokeMethod(timer, "timeout");
        watchdog.stop();
        ASSERT_EQ(closedByWatchdog, 0) << "a report box ran an event loop of its own";
        const FieldState& f = form->Fields();
        for (int32_t c = 0; c < f.Cols; ++c)
            for (int32_t r = 0; r < f.Rows; ++r) ASSERT_TRUE(f.FieldA[c][r] == 0 && f.FieldB[c][r] == 0);
        ASSERT_EQ(VisibleBoxes().size(), 1u);
        ClickOk();
        ASSERT_TRUE(window->isEnabled());
        // Reports are held back for a moment after OK; then the storm is on.
        ASSERT_TRUE(QTest::qWaitFor([] { return VisibleBoxes().size() == 1; }, 3000));
    }

    // Three seconds of the real timer: after every tick exactly one box is
    // up over the disabled window, and no more boxes exist than that one.
    int ticks = 0, wrongBoxCounts = 0, enabledUnderBox = 0, extraBoxes = 0;
    QMetaObject::Connection watch = QObject::connect(timer, &QTimer::timeout, [&] {
        ++ticks;
        wrongBoxCounts += VisibleBoxes().size() != 1;
        enabledUnderBox += window->isEnabled();
        extraBoxes += OwnedBoxes() > 1;
    });
    // A box run in an event loop of its own would hold the tick (and this
    // wait) until closed: close it so that the test fails rather than hangs.
    const int enoughTicks = 3000 / storm.interval / 3;
    QTimer::singleShot(3200, window, [&] {
        if (ticks < enoughTicks)
            for (QMessageBox* box : VisibleBoxes()) box->done(QMessageBox::Ok);
    });
    QTest::qWait(3000);
    QObject::disconnect(watch);
    ASSERT_GE(ticks, enoughTicks) << "ticks stopped while the box was up";
    EXPECT_EQ(wrongBoxCounts, 0);
    EXPECT_EQ(enabledUnderBox, 0);
    EXPECT_EQ(extraBoxes, 0);
    ExpectOneReport(storm);

    // The disabled window takes no click: the mode goes on.
    QTest::mouseClick(Button(storm.button), Qt::LeftButton);
    EXPECT_TRUE(timer->isActive());

    // OK holds reports back for a moment while the ticks go on failing; then
    // the next failing tick reports again, several times over; the closed
    // boxes go away.
    for (int round = 0; round < 5; ++round) {
        ClickOk();
        EXPECT_TRUE(window->isEnabled());
        EXPECT_TRUE(form->Enabled());
        const int before = ticks;
        watch = QObject::connect(timer, &QTimer::timeout, [&] { ++ticks; });
        QTest::qWait(kPersonsPauseMs);
        QObject::disconnect(watch);
        EXPECT_GT(ticks, before);
        EXPECT_TRUE(VisibleBoxes().empty());
        EXPECT_TRUE(window->isEnabled());
        ASSERT_TRUE(QTest::qWaitFor([] { return VisibleBoxes().size() == 1; }, 10 * storm.interval + 2000));
        ExpectOneReport(storm);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(OwnedBoxes(), 1);
    }

    // OK, and a moment later, as a person would, the mode's button: the mode
    // stops.
    ClickOk();
    QTest::qWait(kPersonsPauseMs);
    QTest::mouseClick(Button(storm.button), Qt::LeftButton);
    EXPECT_FALSE(timer->isActive());
    QTest::qWait(3 * storm.interval + 50);
    EXPECT_TRUE(VisibleBoxes().empty());
    EXPECT_TRUE(window->isEnabled());
}

// After OK there is time to correct the walk length: the mode then runs on
// without a report.
TEST_F(ErrorStormFrac, AfterOkTheTextCanBeCorrected)
{
    QLineEdit* edit = window->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClicks(edit, "abc");
    QTest::mouseClick(Button("Frac"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return VisibleBoxes().size() == 1; }, 1000));
    ClickOk();
    QTest::qWait(kPersonsPauseMs / 2);
    edit->selectAll();
    QTest::keyClicks(edit, "50");
    ASSERT_EQ(form->eMaxLength.Text(), "50");
    QTest::qWait(2000);
    EXPECT_TRUE(VisibleBoxes().empty());
    EXPECT_TRUE(form->Timer3.Enabled());
    EXPECT_GT(form->Fields().MaxValue, 1);  // the walks went on
}

INSTANTIATE_TEST_SUITE_P(FailingTicks, ErrorStorm,
                         testing::Values(Storm{"Frac with a walk length that is no integer", "Frac", 10, "abc", false,
                                               "'abc' is not a valid integer value."},
                                         Storm{"Line over a field decayed to zeros", "Line", 200, "0", true,
                                               "Invalid floating point operation."}),
                         [](const auto& info) { return CaseName(info.param.name); });

}  // namespace
