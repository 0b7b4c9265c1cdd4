#include "host/qt/PictureWidget.h"

#include <QImage>
#include <QPainter>

PictureWidget::PictureWidget(const TImage& image, QWidget* parent) : QWidget(parent), image(image)
{
    setFocusPolicy(Qt::NoFocus);
}

void PictureWidget::ShowChanges()
{
    if (image.Picture() && !testAttribute(Qt::WA_OpaquePaintEvent)) setAttribute(Qt::WA_OpaquePaintEvent);
    update();
}

void PictureWidget::paintEvent(QPaintEvent*)
{
    const TBitmap* picture = image.Picture();
    if (!picture) return;  // the parent's face shows through
    // Wraps the pixel buffer without copying. On a high-density screen the
    // image is scaled to the logical rectangle without smoothing, so cells
    // stay crisp squares.
    QImage frame(reinterpret_cast<const uchar*>(picture->Scanline(0)), picture->Width(), picture->Height(),
                 picture->Width() * 4, QImage::Format_RGB32);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(0, 0, picture->Width(), picture->Height()), frame);
}
