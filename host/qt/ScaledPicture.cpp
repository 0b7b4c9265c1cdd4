#include "host/qt/ScaledPicture.h"

#include <QFontMetrics>
#include <QHideEvent>
#include <QKeyEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "host/qt/ServerScaler.h"
#include "host/qt/WaylandSubsurface.h"
#include "toolkit/Placement.h"

namespace {

// Writes `picture` scaled by `factor` to 32-bit pixels from `corner` on,
// rows `stride` bytes apart: each source pixel `factor` times along a row,
// that row then copied down `factor` - 1 times. The pixels of a
// nearest-neighbour scaling.
void WriteScaled(const TBitmap& picture, int factor, uchar* corner, qsizetype stride)
{
    const size_t rowBytes = static_cast<size_t>(picture.Width()) * factor * 4;
    for (int y = 0; y < picture.Height(); ++y) {
        const uint32_t* source = picture.Scanline(y);
        uchar* row = corner + static_cast<qsizetype>(y) * factor * stride;
        auto* first = reinterpret_cast<uint32_t*>(row);
        for (int x = 0; x < picture.Width(); ++x) std::fill_n(first + x * factor, factor, source[x]);
        for (int copy = 1; copy < factor; ++copy) std::memcpy(row + copy * stride, first, rowBytes);
    }
}

void WriteScaled(const TBitmap& picture, int factor, QImage& into)
{
    WriteScaled(picture, factor, into.bits(), into.bytesPerLine());
}

// The image that `painter` paints on, when the picture's pixels can be
// written straight into it at `target` (device pixels of the widget): the
// raster engine's own image (the window's backing store), not shared, of
// 32-bit opaque-compatible pixels, holding `target` at a whole-pixel offset.
// Then the scaled picture is written once instead of twice.
uchar* DirectCorner(QPainter& painter, const QRect& target, qsizetype& stride)
{
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) return nullptr;
    auto* store = dynamic_cast<QImage*>(engine->paintDevice());
    if (!store || !store->isDetached()) return nullptr;
    if (store->format() != QImage::Format_RGB32 && store->format() != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate || transform.dx() != std::floor(transform.dx()) ||
        transform.dy() != std::floor(transform.dy()))
        return nullptr;
    const QRect placed = target.translated(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
    if (!store->rect().contains(placed)) return nullptr;
    stride = store->bytesPerLine();
    return store->bits() + static_cast<qsizetype>(placed.y()) * stride + static_cast<qsizetype>(placed.x()) * 4;
}

}  // namespace

ScaledPicture::ScaledPicture(const TImage& image, QRgb face, QWidget* parent)
    : QWidget(parent), image(image), face(face), onServer(ServerScaler::Available()),
      onWayland(WaylandSubsurface::Available())
{
    paintPending.setSingleShot(true);
    paintPending.setTimerType(Qt::PreciseTimer);
    connect(&paintPending, &QTimer::timeout, this, &ScaledPicture::RequestPaint);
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

const TBitmap& ScaledPicture::Source(const TBitmap& picture, const Placement& place, std::optional<TBitmap>& reduced)
{
    if (place.reduction == 1) return picture;
    reduced = ReducedPicture(picture, place.reduction);
    return *reduced;
}

ScaledPicture::Placement ScaledPicture::Place(QSize space) const
{
    const PicturePlacement place = PlacePicture(image.Width(), image.Height(), space.width(), space.height());
    const TRect& target = place.Target;
    return {QRect(target.Left, target.Top, target.Right - target.Left, target.Bottom - target.Top), place.Factor,
            place.Reduction};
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
    if (OnSubsurface()) changesWaiting = true;
    // At most one paint per frame of the screen: ticks may come faster than
    // it shows them, and a paint of a large screen is costly.
    const qreal refresh = screen() && screen()->refreshRate() > 1 ? screen()->refreshRate() : 60;
    const qint64 frame = static_cast<qint64>(1000 / refresh);
    if (sincePaint.isValid() && sincePaint.elapsed() < frame) {
        if (!paintPending.isActive()) paintPending.start(static_cast<int>(frame - sincePaint.elapsed()));
        return;
    }
    RequestPaint();
}

void ScaledPicture::RequestPaint()
{
    if (OnSubsurface()) return ShowOnSubsurface();
    if (!showFrameRate) return update(Target());
    update();  // the line too
}

void ScaledPicture::CountFrame()
{
    ++framesShown;
    if (!showFrameRate) return;
    if (!frameClock.isValid()) frameClock.start();
    ++frames;
    const qint64 elapsed = frameClock.elapsed();
    if (elapsed < 1000) return;
    frameRateText = QString("FPS: %1").arg(frames * 1000.0 / static_cast<double>(elapsed), 0, 'f', 1);
    frames = 0;
    frameClock.restart();
}

const QImage& ScaledPicture::FrameRateLabel(qreal scale)
{
    // Drawn again only when its line or the screen's density changes: once
    // a second, not at every paint.
    if (!label.isNull() && labelText == frameRateText && labelScale == scale) return label;
    labelText = frameRateText;
    labelScale = scale;
    QFont font("DejaVu Sans Mono");
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(qRound(14 * scale));
    const QFontMetrics metrics(font);
    // Wide enough for any rate, so a shorter line leaves nothing behind.
    const QSize size(metrics.horizontalAdvance("FPS: 0000.0") + qRound(8 * scale),
                     metrics.height() + qRound(4 * scale));
    label = QImage(size, QImage::Format_RGB32);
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
    if (!OnSubsurface() && WantsSubsurface() && (subsurface = WaylandSubsurface::For(windowHandle())))
        subsurface->OnReady = [this] {
            if (changesWaiting) ShowChanges();
        };
    if (subsurface) {
        QPainter(this).fillRect(event->rect(), Qt::black);
        changesWaiting = true;
        return ShowOnSubsurface();
    }
    sincePaint.start();
    CountFrame();
    if (onServer) return PaintOnServer();
    const qreal ratio = devicePixelRatioF();
    const QSize device = DeviceSize();
    const Placement place = Place(device);
    QPainter painter(this);
    painter.scale(1 / ratio, 1 / ratio);
    // The area to paint, in device pixels (whole ones, covering the edges).
    QRegion wanted;
    for (const QRect& rect : event->region())
        wanted += QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio).toAlignedRect();
    for (const QRect& margin : wanted.subtracted(place.target)) painter.fillRect(margin, Qt::black);
    const TBitmap* picture = image.Picture();
    if (!picture) {
        painter.fillRect(place.target, QColor::fromRgb(face));
        return;
    }
    std::optional<TBitmap> reduced;
    const TBitmap& source = Source(*picture, place, reduced);
    qsizetype stride = 0;
    if (uchar* corner = DirectCorner(painter, place.target, stride)) {
        WriteScaled(source, place.factor, corner, stride);
    } else {
        if (scaled.size() != place.target.size()) scaled = QImage(place.target.size(), QImage::Format_RGB32);
        WriteScaled(source, place.factor, scaled);
        painter.drawImage(place.target.topLeft(), scaled);
    }
    if (showFrameRate) {
        const QImage& label = FrameRateLabel(ratio);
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
    if (const TBitmap* shown = image.Picture()) {
        std::optional<TBitmap> reduced;
        scaler->Show(Source(*shown, place, reduced), place.factor, place.target.topLeft());
    } else {
        scaler->Fill(place.target, face & 0xFFFFFF);
    }
    if (showFrameRate) {
        const QImage& label = FrameRateLabel(devicePixelRatioF());
        TBitmap bitmap(label.width(), label.height(), TColor{0});
        for (int y = 0; y < label.height(); ++y)
            std::memcpy(bitmap.Scanline(y), label.constScanLine(y), static_cast<size_t>(label.width()) * 4);
        scaler->Show(bitmap, 1, LabelCorner(device, label.size(), devicePixelRatioF()));
    }
}

bool ScaledPicture::WantsSubsurface() const
{
    const qreal ratio = devicePixelRatioF();
    return onWayland && isVisible() && isFullScreen() && ratio >= 1 && ratio == std::floor(ratio);
}

// Whether the sub-surface shows the picture; it goes when it no longer can
// (full screen left, a fractional ratio, a new surface), and the window
// paints it again at its next paint.
bool ScaledPicture::OnSubsurface()
{
    if (subsurface && (!WantsSubsurface() || !subsurface->Over(windowHandle()))) {
        subsurface.reset();
        update();
    }
    return subsurface != nullptr;
}

// Paced as the window's paints are (ShowChanges), and by the buffers the
// compositor has released: changes that come faster wait for both.
void ScaledPicture::ShowOnSubsurface()
{
    if (!changesWaiting || !subsurface->Ready()) return;
    changesWaiting = false;
    sincePaint.start();
    CountFrame();
    subsurface->Show(DeviceSize(), qRound(devicePixelRatioF()),
                     [this](uchar* pixels, qsizetype stride) { return WriteFrame(pixels, stride); });
}

// The pixels paintEvent paints, into a buffer whose margins are black
// already: the picture scaled (or the face before it), and the frame-rate
// line over it.
QRegion ScaledPicture::WriteFrame(uchar* pixels, qsizetype stride)
{
    const qreal ratio = devicePixelRatioF();
    const QSize device = DeviceSize();
    const Placement place = Place(device);
    uchar* corner =
        pixels + static_cast<qsizetype>(place.target.y()) * stride + static_cast<qsizetype>(place.target.x()) * 4;
    if (const TBitmap* picture = image.Picture()) {
        std::optional<TBitmap> reduced;
        WriteScaled(Source(*picture, place, reduced), place.factor, corner, stride);
    } else {
        for (int y = 0; y < place.target.height(); ++y)
            std::fill_n(reinterpret_cast<uint32_t*>(corner + y * stride), place.target.width(), face);
    }
    QRegion written(place.target);
    if (showFrameRate) {
        const QImage& label = FrameRateLabel(ratio);
        const QRect shown =
            QRect(LabelCorner(device, label.size(), ratio), label.size()).intersected(QRect(QPoint(0, 0), device));
        const QPoint from = shown.topLeft() - LabelCorner(device, label.size(), ratio);
        for (int y = 0; y < shown.height(); ++y)
            std::memcpy(pixels + static_cast<qsizetype>(shown.y() + y) * stride + static_cast<qsizetype>(shown.x()) * 4,
                        label.constScanLine(from.y() + y) + static_cast<qsizetype>(from.x()) * 4,
                        static_cast<size_t>(shown.width()) * 4);
        written += shown;
    }
    return written;
}

// Full screen may end without a hide (the compositor's doing): the window
// paints the picture again.
void ScaledPicture::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) OnSubsurface();
    QWidget::changeEvent(event);
}

void ScaledPicture::hideEvent(QHideEvent* event)
{
    subsurface.reset();
    changesWaiting = false;
    QWidget::hideEvent(event);
}

void ScaledPicture::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_F11 || event->key() == Qt::Key_Escape) && OnLeaveKey) {
        OnLeaveKey();
        return;
    }
    QWidget::keyPressEvent(event);
}
