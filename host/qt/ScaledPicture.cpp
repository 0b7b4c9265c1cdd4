#include "host/qt/ScaledPicture.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "host/qt/ServerScaler.h"

namespace {

// Writes `picture` scaled by `factor` into `into`: each source pixel
// `factor` times along a row, that row then copied down `factor` - 1 times.
// The pixels of a nearest-neighbour scaling.
void WriteScaled(const TBitmap& picture, int factor, QImage& into)
{
    const size_t rowBytes = static_cast<size_t>(picture.Width()) * factor * 4;
    for (int y = 0; y < picture.Height(); ++y) {
        const uint32_t* source = picture.Scanline(y);
        auto* first = reinterpret_cast<uint32_t*>(into.scanLine(y * factor));
        for (int x = 0; x < picture.Width(); ++x) std::fill_n(first + x * factor, factor, source[x]);
        for (int copy = 1; copy < factor; ++copy) std::memcpy(into.scanLine(y * factor + copy), first, rowBytes);
    }
}

}  // namespace

ScaledPicture::ScaledPicture(const TImage& image, QRgb face, QWidget* parent)
    : QWidget(parent), image(image), face(face), onServer(ServerScaler::Available())
{
    // Every pixel is painted by paintEvent: nothing is filled behind it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // On X the server scales, straight into the window: no backing store.
    if (onServer) {
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
    }
}

ScaledPicture::~ScaledPicture() = default;

QPaintEngine* ScaledPicture::paintEngine() const { return onServer ? nullptr : QWidget::paintEngine(); }

int ScaledPicture::FactorFor(QSize picture, QSize space)
{
    if (picture.isEmpty()) return 1;
    return std::max(1, std::min(space.width() / picture.width(), space.height() / picture.height()));
}

int ScaledPicture::ReductionFor(QSize picture, QSize space)
{
    const int largest = std::max(picture.width(), picture.height());
    for (int by = 1; by < largest; ++by)
        if ((picture.width() + by - 1) / by <= space.width() && (picture.height() + by - 1) / by <= space.height())
            return by;
    return std::max(1, largest);
}

TBitmap ScaledPicture::Reduced(const TBitmap& picture, int by)
{
    TBitmap reduced((picture.Width() + by - 1) / by, (picture.Height() + by - 1) / by, TColor{0});
    for (int y = 0; y < reduced.Height(); ++y) {
        const uint32_t* source = picture.Scanline(y * by);
        uint32_t* row = reduced.Scanline(y);
        for (int x = 0; x < reduced.Width(); ++x) row[x] = source[x * by];
    }
    return reduced;
}

ScaledPicture::Placement ScaledPicture::Place(QSize space) const
{
    const QSize picture(image.Width(), image.Height());
    const int reduction = ReductionFor(picture, space);
    const int factor = reduction == 1 ? FactorFor(picture, space) : 1;
    const QSize shown = reduction == 1 ? picture * factor
                                       : QSize((picture.width() + reduction - 1) / reduction,
                                               (picture.height() + reduction - 1) / reduction);
    const QPoint corner((space.width() - shown.width()) / 2, (space.height() - shown.height()) / 2);
    return {QRect(corner, shown), factor, reduction};
}

QSize ScaledPicture::DeviceSize() const { return (QSizeF(size()) * devicePixelRatioF()).toSize(); }

QRect ScaledPicture::Target() const
{
    const QRectF device = Place(DeviceSize()).target;
    const qreal ratio = devicePixelRatioF();
    return QRectF(device.topLeft() / ratio, device.size() / ratio).toAlignedRect();
}

void ScaledPicture::ShowChanges()
{
    if (!showFrameRate) return update(Target());
    update();  // the line too
}

void ScaledPicture::CountFrame()
{
    if (!showFrameRate) return;
    if (!frameClock.isValid()) frameClock.start();
    ++frames;
    const qint64 elapsed = frameClock.elapsed();
    if (elapsed < 1000) return;
    frameRateText = QString("FPS: %1").arg(frames * 1000.0 / static_cast<double>(elapsed), 0, 'f', 1);
    frames = 0;
    frameClock.restart();
}

QImage ScaledPicture::FrameRateLabel(qreal scale) const
{
    QFont font("DejaVu Sans Mono");
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(qRound(14 * scale));
    const QFontMetrics metrics(font);
    // Wide enough for any rate, so a shorter line leaves nothing behind.
    const QSize size(metrics.horizontalAdvance("FPS: 0000.0") + qRound(8 * scale),
                     metrics.height() + qRound(4 * scale));
    QImage label(size, QImage::Format_RGB32);
    label.fill(Qt::black);
    QPainter painter(&label);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, frameRateText);
    return label;
}

QPoint ScaledPicture::LabelCorner(QSize space, QSize label, qreal scale)
{
    const int margin = qRound(8 * scale);
    return {margin, space.height() - margin - label.height()};
}

// Painted in device pixels: on a scaled screen (Wayland's scale 2, say) the
// factor is the largest that fits the device pixels, and every pixel of the
// scaled picture is one device pixel, so cells stay crisp blocks.
void ScaledPicture::paintEvent(QPaintEvent* event)
{
    CountFrame();
    if (onServer) return PaintOnServer();
    const qreal ratio = devicePixelRatioF();
    const QSize device = DeviceSize();
    const Placement place = Place(device);
    QPainter painter(this);
    painter.scale(1 / ratio, 1 / ratio);
    const QRegion wanted = ratio == 1 ? event->region() : QRegion(QRect(QPoint(0, 0), device));
    for (const QRect& margin : wanted.subtracted(place.target)) painter.fillRect(margin, Qt::black);
    const TBitmap* picture = image.Picture();
    if (!picture) {
        painter.fillRect(place.target, QColor::fromRgb(face));
        return;
    }
    if (scaled.size() != place.target.size()) scaled = QImage(place.target.size(), QImage::Format_RGB32);
    if (place.reduction > 1)
        WriteScaled(Reduced(*picture, place.reduction), 1, scaled);
    else
        WriteScaled(*picture, place.factor, scaled);
    painter.drawImage(place.target.topLeft(), scaled);
    if (showFrameRate) {
        const QImage label = FrameRateLabel(ratio);
        painter.drawImage(LabelCorner(device, label.size(), ratio), label);
    }
}

// The server works in device pixels: on a scaled screen the factor is the
// largest that fits the device pixels, so cells stay as crisp as anywhere.
void ScaledPicture::PaintOnServer()
{
    if (!scaler) scaler = ServerScaler::For(winId());
    if (!scaler) return;
    const QSize device = DeviceSize();
    const Placement place = Place(device);
    for (const QRect& margin : QRegion(QRect(QPoint(0, 0), device)).subtracted(place.target)) scaler->Fill(margin, 0);
    const TBitmap* shown = image.Picture();
    if (!shown)
        scaler->Fill(place.target, face & 0xFFFFFF);
    else if (place.reduction > 1)
        scaler->Show(Reduced(*shown, place.reduction), 1, place.target.topLeft());
    else
        scaler->Show(*shown, place.factor, place.target.topLeft());
    if (showFrameRate) {
        const QImage label = FrameRateLabel(devicePixelRatioF());
        TBitmap bitmap(label.width(), label.height(), TColor{0});
        for (int y = 0; y < label.height(); ++y)
            std::memcpy(bitmap.Scanline(y), label.constScanLine(y), static_cast<size_t>(label.width()) * 4);
        scaler->Show(bitmap, 1, LabelCorner(device, label.size(), devicePixelRatioF()));
    }
}

void ScaledPicture::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_F11 || event->key() == Qt::Key_Escape) && OnLeaveKey) {
        OnLeaveKey();
        return;
    }
    QWidget::keyPressEvent(event);
}
