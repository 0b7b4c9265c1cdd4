// Shows a TImage: the form's face until the first paint, then the picture's
// off-screen image at its top-left corner, drawn in one go.
#pragma once

#include <QWidget>

#include "toolkit/Controls.h"

class PictureWidget : public QWidget {
public:
    PictureWidget(const TImage& image, QWidget* parent);

    // The picture changed: repaint this widget alone, at the next paint. Once
    // a picture exists it covers the whole widget, so nothing behind it is
    // painted first.
    void ShowChanges();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const TImage& image;
};
