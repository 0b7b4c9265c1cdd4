// Shows a TImage alone on black, filling its widget: every pixel of the
// picture area becomes a square of the largest whole factor that fits, so
// cells stay crisp squares of equal size. In a space smaller than the
// picture (a saver's preview), it is reduced by the smallest whole factor
// that fits instead, each shown pixel one of the picture's (the top-left of
// its block; nothing blended), so by 2 or 3 the 6-pixel cells stay whole
// squares. The full-screen view and the screen saver.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "toolkit/Controls.h"

class ServerScaler;
class WaylandSubsurface;

class ScaledPicture : public QWidget {
public:
    // `face`: what the picture area shows before the first paint (as in the
    // window, the form's face colour).
    ScaledPicture(const TImage& image, QRgb face, QWidget* parent = nullptr);
    ~ScaledPicture() override;

    const TImage& Image() const { return image; }

    // The picture changed: repaint it, scaled, at the next paint.
    void ShowChanges();

    // Called on F11 or Esc (the full-screen view leaves by them).
    std::function<void()> OnLeaveKey;

    // Draws the frame rate, the paints of the last second, in the bottom
    // left corner ("FPS: 99.8"), as screen savers do when asked.
    void ShowFrameRate(bool show) { showFrameRate = show; }
    // The frame-rate line as it stands; empty before its first second.
    const QString& FrameRateText() const { return frameRateText; }

    // The frames shown so far, painted or (on Wayland) committed.
    long FramesShown() const { return framesShown; }

    // None on X: the server paints the window (see ServerScaler).
    QPaintEngine* paintEngine() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void RequestPaint();
    // Counts a paint; once a second, the frame-rate line is renewed.
    void CountFrame();
    // The frame-rate line as an image, and where it goes in a space of
    // `space` pixels at `scale` device pixels per pixel.
    const QImage& FrameRateLabel(qreal scale);
    static QPoint LabelCorner(QSize space, QSize label, qreal scale);

    // Where the picture shows in a space of `space` pixels, and the factor by
    // which it is enlarged (`reduction` 1) or reduced (`factor` 1), as
    // PlacePicture places it.
    struct Placement {
        QRect target;
        int factor, reduction;
    };
    Placement Place(QSize space) const;
    // What is enlarged by `place.factor`: the picture, or its reduction,
    // kept in `reduced`.
    static const TBitmap& Source(const TBitmap& picture, const Placement& place, std::optional<TBitmap>& reduced);
    QSize DeviceSize() const;
    // The picture's place in the widget's own (logical) pixels.
    QRect Target() const;
    void PaintOnServer();
    // Full screen on Wayland shows the picture in a sub-surface of its own
    // (see WaylandSubsurface); the window beneath is painted black.
    bool WantsSubsurface() const;
    bool OnSubsurface();
    void ShowOnSubsurface();
    QRegion WriteFrame(uchar* pixels, qsizetype stride);

    const TImage& image;
    QRgb face;
    const bool onServer;
    const bool onWayland;
    std::unique_ptr<ServerScaler> scaler;           // on X, once the window exists
    QImage scaled;                                  // elsewhere: the picture scaled here
    std::unique_ptr<WaylandSubsurface> subsurface;  // full screen on Wayland, once painted
    bool changesWaiting = false;                    // for the sub-surface's next frame
    bool showFrameRate = false;
    int frames = 0;
    long framesShown = 0;
    QElapsedTimer frameClock;  // since the frame rate was last renewed
    QElapsedTimer sincePaint;  // since the last paint
    QTimer paintPending;       // a paint held back to the next frame
    QString frameRateText;
    QImage label;  // the frame-rate line as last drawn, of labelText at labelScale
    QString labelText;
    qreal labelScale = 0;
};
