#include "host/qt/ScaledPicture.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

ScaledPicture::ScaledPicture(const TImage& image, QRgb face, QWidget* parent)
    : QWidget(parent), image(image), face(face)
{
    // Every pixel is painted by paintEvent: nothing is filled behind it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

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

void ScaledPicture::ShowChanges()
{
    stale = true;
    update(Target());
}

// Each source pixel is written `factor` times along its row, and the row is
// then copied down `factor` - 1 times: one pass of stores, no per-pixel
// arithmetic, the same pixels as a nearest-neighbour scaling.
void ScaledPicture::Rescale(int factor)
{
    const TBitmap& picture = *image.Picture();
    const int width = picture.Width() * factor, height = picture.Height() * factor;
    if (scaled.size() != QSize(width, height)) scaled = QImage(width, height, QImage::Format_RGB32);
    for (int y = 0; y < picture.Height(); ++y) {
        const uint32_t* source = picture.Scanline(y);
        auto* first = reinterpret_cast<uint32_t*>(scaled.scanLine(y * factor));
        uint32_t* out = first;
        for (int x = 0; x < picture.Width(); ++x) out = std::fill_n(out, factor, source[x]);
        for (int copy = 1; copy < factor; ++copy)
            std::memcpy(scaled.scanLine(y * factor + copy), first, static_cast<size_t>(width) * 4);
    }
    stale = false;
}

void ScaledPicture::paintEvent(QPaintEvent* event)
{
    const QRect target = Target();
    QPainter painter(this);
    for (const QRect& margin : event->region().subtracted(target)) painter.fillRect(margin, Qt::black);
    if (!image.Picture()) {
        painter.fillRect(target, QColor::fromRgb(face));
        return;
    }
    const int factor = target.width() / image.Width();
    if (stale || scaled.width() != target.width()) Rescale(factor);
    painter.drawImage(target.topLeft(), scaled);
}

void ScaledPicture::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_F11 || event->key() == Qt::Key_Escape) && OnLeaveKey) {
        OnLeaveKey();
        return;
    }
    QWidget::keyPressEvent(event);
}
