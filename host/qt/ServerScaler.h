// Scales the picture on the X server with the RENDER extension (nearest
// neighbour, a whole factor): we send the picture's 1.1 MB a tick and the
// server writes the 4.4 MB of its scaled copy, instead of our process
// writing them into a backing store for the server to copy once more.
#pragma once

#include <QRect>
#include <cstdint>
#include <memory>

#include "toolkit/Graphics.h"

class ServerScaler {
public:
    // True when the application runs on X and its server has RENDER.
    static bool Available();
    // For the native window `window`; none if its visual has no RENDER format.
    static std::unique_ptr<ServerScaler> For(unsigned long window);
    ~ServerScaler();
    ServerScaler(const ServerScaler&) = delete;
    ServerScaler& operator=(const ServerScaler&) = delete;

    // Sends `picture` and shows it scaled by `factor` with its top-left
    // corner at `at` in the window.
    void Show(const TBitmap& picture, int factor, QPoint at);
    // Fills `area` of the window with `colour` (0xRRGGBB).
    void Fill(const QRect& area, uint32_t colour);

private:
    struct Impl;
    explicit ServerScaler(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};
