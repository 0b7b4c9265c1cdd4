// A bitmap for tests to draw into through a device context and read back:
// a 32-bit top-down DIB section selected into a memory device context.
#pragma once

#include <windows.h>

#include <cstdint>

class DrawnBitmap {
public:
    DrawnBitmap(int width, int height) : width(width), dc(::CreateCompatibleDC(nullptr))
    {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap) old = ::SelectObject(dc, bitmap);
    }
    ~DrawnBitmap()
    {
        if (bitmap) {
            ::SelectObject(dc, old);
            ::DeleteObject(bitmap);
        }
        ::DeleteDC(dc);
    }
    DrawnBitmap(const DrawnBitmap&) = delete;
    DrawnBitmap& operator=(const DrawnBitmap&) = delete;

    bool Made() const { return bitmap != nullptr; }
    HDC Dc() const { return dc; }
    // The colour drawn at (x, y), 0xRRGGBB; call Flush() first.
    uint32_t Pixel(int x, int y) const
    {
        return static_cast<const uint32_t*>(bits)[static_cast<size_t>(y) * width + x] & 0xFFFFFFu;
    }
    // After drawing: GDI may hold drawing back until it is flushed.
    static void Flush() { ::GdiFlush(); }

private:
    int width;
    HDC dc;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    void* bits = nullptr;
};
