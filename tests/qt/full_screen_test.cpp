// The picture shown on its own: scaled crisp by the largest whole factor,
// centred on black (where: tests/core/placement_test.cpp); the switch to and from full screen; where reports go
// in full screen and in the screen saver.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "QtSession.h"
#include "host/qt/ScaledPicture.h"

namespace {

class QtFullScreen : public testing::Test, protected QtSession {
protected:
    ScaledPicture* View() const
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* view = dynamic_cast<ScaledPicture*>(widget)) return view;
        return nullptr;
    }
    // A picture with a different colour in every cell and in the uncovered
    // edge pixels, so that any misplaced or smoothed pixel shows.
    void PaintPicture()
    {
        form->eMaxLength.SetText("0");
        form->Button3.Click();  // Frac: seeds and paints the field's shades
        form->Timer3.Tick();
        form->Button3.Click();
    }
};

// Every pixel of the shown widget is black outside the picture, and inside
// it the picture's pixel at (x / factor, y / factor), or, reduced, at
// (x * reduction, y * reduction).
TEST_F(QtFullScreen, EachPixelBecomesASquareOnBlack)
{
    PaintPicture();
    const TBitmap& picture = *form->Image1.Picture();
    struct Case {
        QSize size;
        int factor, reduction;
    };
    for (const Case& c : {Case{{1920, 1080}, 2, 1}, Case{{1000, 700}, 1, 1}, Case{{1803, 1371}, 3, 1},
                          Case{{725, 407}, 1, 2}, Case{{152, 112}, 1, 5}}) {
        ScaledPicture view(form->Image1, PixelOf(clBtnFace));
        view.resize(c.size);
        view.ShowChanges();
        const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), c.size);
        const QSize area = c.reduction > 1
                               ? QSize((601 + c.reduction - 1) / c.reduction, (457 + c.reduction - 1) / c.reduction)
                               : QSize(601, 457) * c.factor;
        const QPoint origin((c.size.width() - area.width()) / 2, (c.size.height() - area.height()) / 2);
        int wrong = 0;
        for (int y = 0; y < c.size.height(); ++y)
            for (int x = 0; x < c.size.width(); ++x) {
                const bool inside = x >= origin.x() && y >= origin.y() && x - origin.x() < area.width() &&
                                    y - origin.y() < area.height();
                const int px = (x - origin.x()) * c.reduction / c.factor;
                const int py = (y - origin.y()) * c.reduction / c.factor;
                const QRgb expected = inside ? (picture.Pixel(px, py) | 0xFF000000u) : qRgb(0, 0, 0);
                wrong += shown.pixel(x, y) != expected;
            }
        EXPECT_EQ(wrong, 0) << c.size.width() << "x" << c.size.height();
    }
}

// Asked for, the frame rate shows in the bottom-left corner once a second
// of paints has gone by; not asked for, the corner stays black.
TEST_F(QtFullScreen, TheFrameRateShowsWhenAsked)
{
    PaintPicture();
    for (bool show : {false, true}) {
        ScaledPicture view(form->Image1, PixelOf(clBtnFace));
        view.ShowFrameRate(show);
        view.resize(1920, 1080);
        QImage shown;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1200) {
            view.ShowChanges();
            shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
            QTest::qWait(20);
        }
        EXPECT_EQ(view.FrameRateText().startsWith("FPS: "), show) << view.FrameRateText().toStdString();
        int light = 0;
        for (int y = 1080 - 40; y < 1080; ++y)
            for (int x = 0; x < 160; ++x) light += qGray(shown.pixel(x, y)) > 128;
        EXPECT_EQ(light > 0, show) << light << " light pixels in the corner";
    }
}

TEST_F(QtFullScreen, BeforeTheFirstPaintThePictureAreaShowsTheFace)
{
    ScaledPicture view(form->Image1, PixelOf(clBtnFace));
    view.resize(1920, 1080);
    const QImage shown = view.grab().toImage();
    EXPECT_EQ(shown.pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(960, 540) & 0xFFFFFF, PixelOf(clBtnFace) & 0xFFFFFF);
}

TEST_F(QtFullScreen, TogglingShowsThePictureAloneAndThenTheWindowAsItWas)
{
    const QRect before = window->geometry();
    host.ToggleFullScreen();
    ScaledPicture* view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(window->isVisible());

    // F11 and Esc both leave full screen.
    for (Qt::Key key : {Qt::Key_F11, Qt::Key_Escape}) {
        QTest::keyClick(view, key);
        EXPECT_FALSE(view->isVisible());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->geometry(), before);
        host.ToggleFullScreen();
        EXPECT_TRUE(view->isVisible());
    }
    host.ToggleFullScreen();

    // Ticks go on in full screen and reach the scaled view.
    host.ToggleFullScreen();
    QTest::mouseClick(Button("Start"), Qt::LeftButton);
    QTest::qWait(100);
    EXPECT_TRUE(form->Timer1.Enabled());
    EXPECT_NE(form->Image1.Picture(), nullptr);
    host.ToggleFullScreen();
}

TEST_F(QtFullScreen, TheReportComesUpOverTheFullScreenPicture)
{
    host.ToggleFullScreen();
    application.ShowException(EOverflow());
    QMessageBox* box = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QMessageBox*>(widget); found && found->isVisible()) box = found;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), View());
    EXPECT_EQ(box->text(), "Floating point overflow.");
    box->accept();
    host.ToggleFullScreen();
}

TEST_F(QtFullScreen, TheSaverWritesEachDistinctErrorOnceAndShowsNoBox)
{
    host.ShowAsSaver({});
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        application.ShowException(EOverflow());
        EXPECT_FALSE(application.ReportShowing());
        EXPECT_TRUE(form->Enabled());
    }
    application.ShowException(EConvertError("'x' is not a valid integer value"));
    application.ShowException(EOverflow());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "verdigris: Floating point overflow.\nverdigris: 'x' is not a valid integer value.\n");
    for (QWidget* widget : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<QMessageBox*>(widget), nullptr);
}

// At a speed of 2 the timers tick twice as often: the 10 ms timer every
// 5 ms, the 200 ms one every 100.
TEST(QtSpeed, TimersRunAtTheirIntervalsDividedBySpeed)
{
    int argc = 1;
    char arg0[] = "verdigris";
    char* argv[] = {arg0, nullptr};
    QtHost host(argc, argv);
    host.SetSpeed(2);
    TApplication application(host, "verdigris");
    RandomSource random;
    TForm1& form = application.CreateForm<TForm1>(random);
    form.Button1.Click();
    form.Button4.Click();
    QList<int> intervals;
    for (QTimer* timer : host.WindowOf(form)->findChildren<QTimer*>())
        if (timer->isActive()) intervals << timer->interval();
    std::sort(intervals.begin(), intervals.end());
    EXPECT_EQ(intervals, (QList<int>{5, 100}));
}

}  // namespace
