#include "host/qt/ScaledPicture.h"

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

QRect ScaledPicture::Target() const
{
    const QSize picture(image.Width(), image.Height());
    const QSize shown = picture * FactorFor(picture, size());
    return QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void ScaledPicture::ShowChanges() { update(Target()); }

void ScaledPicture::paintEvent(QPaintEvent* event)
{
    if (onServer) return PaintOnServer();
    const QRect target = Target();
    QPainter painter(this);
    for (const QRect& margin : event->region().subtracted(target)) painter.fillRect(margin, Qt::black);
    const TBitmap* picture = image.Picture();
    if (!picture) {
        painter.fillRect(target, QColor::fromRgb(face));
        return;
    }
    if (scaled.size() != target.size()) scaled = QImage(target.size(), QImage::Format_RGB32);
    WriteScaled(*picture, target.width() / picture->Width(), scaled);
    painter.drawImage(target.topLeft(), scaled);
}

// The server works in device pixels: on a scaled screen the factor is the
// largest that fits the device pixels, so cells stay as crisp as anywhere.
void ScaledPicture::PaintOnServer()
{
    if (!scaler) scaler = ServerScaler::For(winId());
    if (!scaler) return;
    const QSize device = (QSizeF(size()) * devicePixelRatioF()).toSize();
    const QSize picture(image.Width(), image.Height());
    const int factor = FactorFor(picture, device);
    const QRect target(
        QPoint((device.width() - picture.width() * factor) / 2, (device.height() - picture.height() * factor) / 2),
        picture * factor);
    for (const QRect& margin : QRegion(QRect(QPoint(0, 0), device)).subtracted(target)) scaler->Fill(margin, 0);
    if (const TBitmap* shown = image.Picture())
        scaler->Show(*shown, factor, target.topLeft());
    else
        scaler->Fill(target, face & 0xFFFFFF);
}

void ScaledPicture::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_F11 || event->key() == Qt::Key_Escape) && OnLeaveKey) {
        OnLeaveKey();
        return;
    }
    QWidget::keyPressEvent(event);
}
