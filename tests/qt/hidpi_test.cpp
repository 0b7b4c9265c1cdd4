// The real window on a high-density screen: Qt's offscreen platform with a
// scale factor of 2. The picture is scaled without smoothing, so every 6 x 6
// cell becomes a crisp block of 12 x 12 device pixels, and the controls keep
// their places and sizes in logical pixels.
//
// Qt reads QT_SCALE_FACTOR once, when the application starts, so these tests
// have their own executable and set it in main, before any QApplication.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <algorithm>
#include <tuple>
#include <vector>

#include "QtSession.h"
#include "app/Unit1.h"
#include "host/qt/PictureWidget.h"
#include "host/qt/ScaledPicture.h"

namespace {

constexpr int kScale = 2;

class HiDpiWindow : public testing::Test, protected QtSession {
protected:
    HiDpiWindow() { client = static_cast<QScrollArea*>(window)->widget(); }

    std::vector<QWidget*> Controls() const
    {
        const QList<QWidget*> children = client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        return {children.begin(), children.end()};
    }

    PictureWidget* Picture() const
    {
        for (QWidget* widget : Controls())
            if (auto* picture = dynamic_cast<PictureWidget*>(widget)) return picture;
        return nullptr;
    }

    QWidget* client = nullptr;
};

auto Key(const QRect& rect) { return std::make_tuple(rect.x(), rect.y(), rect.width(), rect.height()); }

TEST_F(HiDpiWindow, ScreenIsTwiceAsDense)
{
    EXPECT_EQ(window->devicePixelRatio(), kScale);
    EXPECT_EQ(Picture()->devicePixelRatio(), kScale);
}

TEST_F(HiDpiWindow, ControlsKeepTheirLogicalLayout)
{
    ASSERT_EQ(window->devicePixelRatio(), kScale);
    std::vector<std::tuple<int, int, int, int>> designed, shown;
    for (TComponent* component : form->Components())
        if (auto* control = dynamic_cast<TControl*>(component))
            designed.push_back(Key({control->Left(), control->Top(), control->Width(), control->Height()}));
    for (QWidget* widget : Controls()) shown.push_back(Key(widget->geometry()));
    std::sort(designed.begin(), designed.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, designed);
    EXPECT_EQ(designed.size(), 7u);
    EXPECT_EQ(window->size(), QSize(form->Layout().Width, form->Layout().Height));
}

TEST_F(HiDpiWindow, EveryCellIsACrispBlockOfDevicePixels)
{
    ASSERT_EQ(window->devicePixelRatio(), kScale);
    // A real frame: "Frac" seeds every cell with tenths and paints the walks
    // over them, so neighbouring cells differ all over the picture.
    QTest::mouseClick(Button("Frac"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->Image1.Picture() != nullptr; }, 5000));
    QTest::qWait(50);
    QTest::mouseClick(Button("Frac"), Qt::LeftButton);
    ASSERT_FALSE(form->Timer3.Enabled());

    const TBitmap& frame = *form->Image1.Picture();
    const QPixmap grabbed = Picture()->grab();
    EXPECT_EQ(grabbed.devicePixelRatio(), kScale);
    const QImage shown = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(frame.Width() * kScale, frame.Height() * kScale));

    auto colourAt = [&](int x, int y) { return frame.Pixel(x, y) & 0xFFFFFFu; };
    const int cell = 6, cols = frame.Width() / cell, rows = frame.Height() / cell;
    int differingNeighbours = 0, blurredCells = 0;
    for (int c = 0; c < cols; ++c) {
        for (int r = 0; r < rows; ++r) {
            const uint32_t colour = colourAt(c * cell, r * cell);
            if (c + 1 < cols && colourAt((c + 1) * cell, r * cell) != colour) ++differingNeighbours;
            if (r + 1 < rows && colourAt(c * cell, (r + 1) * cell) != colour) ++differingNeighbours;
            bool uniform = true;
            for (int y = r * cell * kScale; y < (r + 1) * cell * kScale; ++y)
                for (int x = c * cell * kScale; x < (c + 1) * cell * kScale; ++x)
                    uniform = uniform && (shown.pixel(x, y) & 0xFFFFFFu) == colour;
            if (!uniform && blurredCells++ < 5)
                ADD_FAILURE() << "cell (" << c << ", " << r << ") is not one block of colour " << std::hex << colour;
        }
    }
    EXPECT_EQ(blurredCells, 0);
    // Without edges between different colours, smoothing could not show.
    EXPECT_GT(differingNeighbours, cols * rows);

    // The leftover column and row beyond the last cell are part of the white
    // ring and are doubled too.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = cols * cell * kScale; x < shown.width(); ++x)
            ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFFu, colourAt(x / kScale, y / kScale)) << x << ", " << y;
    for (int y = rows * cell * kScale; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFFu, colourAt(x / kScale, y / kScale)) << x << ", " << y;
}

// Full screen chooses its factor in device pixels: a 4800 x 3200 screen at
// scale 2 is 2400 x 1600 logical pixels, where 3 fits, but 7 fits its device
// pixels, and every device pixel of the picture is its own.
TEST_F(HiDpiWindow, FullScreenFactorIsTheLargestThatFitsTheDevicePixels)
{
    form->eMaxLength.SetText("0");
    form->Button3.Click();
    form->Timer3.Tick();
    form->Button3.Click();
    const TBitmap& frame = *form->Image1.Picture();
    ScaledPicture view(form->Image1, PixelOf(clBtnFace));
    view.resize(4800 / kScale, 3200 / kScale);
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(4800, 3200));
    constexpr int kFactor = 7;
    const QPoint origin((4800 - 601 * kFactor) / 2, (3200 - 457 * kFactor) / 2);
    int wrong = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const int px = (x - origin.x()) / kFactor, py = (y - origin.y()) / kFactor;
            const bool inside = x >= origin.x() && y >= origin.y() && px < 601 && py < 457;
            wrong += (shown.pixel(x, y) & 0xFFFFFFu) != (inside ? frame.Pixel(px, py) & 0xFFFFFFu : 0u);
        }
    EXPECT_EQ(wrong, 0);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("QT_SCALE_FACTOR", QByteArray::number(kScale));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
