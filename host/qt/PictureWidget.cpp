#include "host/qt/PictureWidget.h"

#include <QPainter>

#include "host/qt/BitmapImage.h"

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
    // On a high-density screen the image is scaled to the logical rectangle
    // without smoothing, so cells stay crisp squares.
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(0, 0, picture->Width(), picture->Height()), ImageOfBitmap(*picture));
}
