// Shows full-screen pixels on Wayland in a sub-surface of a window's own
// surface, from shared-memory buffers of our own (XRGB8888, at most three,
// each written again only once the compositor has released it). Qt's Wayland
// backing store would instead copy its previous buffer into the next and
// clear the painted area at every frame: two more passes over a 61 MB buffer
// at 4800 x 3200. The sub-surface takes
// no input, so keys, clicks and menus reach the window beneath it.
#pragma once

#include <QObject>
#include <QRegion>
#include <QSize>
#include <functional>
#include <memory>

class QWindow;

class WaylandSubsurface {
public:
    // True when the application runs on Qt's Wayland platform.
    static bool Available();
    // Over `window`'s surface, covering it; none if the compositor lacks
    // what it needs (sub-surfaces, shared memory, surfaces of version 4).
    static std::unique_ptr<WaylandSubsurface> For(QWindow* window);
    ~WaylandSubsurface();
    WaylandSubsurface(const WaylandSubsurface&) = delete;
    WaylandSubsurface& operator=(const WaylandSubsurface&) = delete;

    // Whether it still stands over the surface `window` has now (Qt makes a
    // new one when a window is shown again).
    bool Over(QWindow* window) const;

    // Whether a frame may be shown now: a buffer is free.
    bool Ready() const;
    // Writes a frame of `size` device pixels (`scale` to a logical pixel)
    // through `paint`, then commits it. `paint` gets the buffer's pixels (a
    // new buffer is black; a reused one holds an older frame of that size)
    // and its row stride in bytes, and returns the area it wrote: all that
    // may differ between two frames of that size.
    using Painter = std::function<QRegion(uchar* pixels, qsizetype stride)>;
    void Show(QSize size, int scale, const Painter& paint);
    // Called, on Qt's thread, when it becomes Ready again.
    std::function<void()> OnReady;

private:
    struct Impl;
    explicit WaylandSubsurface(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};
