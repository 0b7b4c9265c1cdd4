// The X window that a screen saver's host (XScreenSaver) hands over to draw
// in: its size, and word when it is resized (DestroyWatch.h ends the saver
// when it is destroyed).
#pragma once

#include <QAbstractNativeEventFilter>
#include <QSize>
#include <functional>
#include <string>

class HandedWindow : public QAbstractNativeEventFilter {
public:
    // Starts watching window `id` on the application's X connection.
    explicit HandedWindow(unsigned long id);
    ~HandedWindow() override;

    // The root window of the X screen that `display` names (":0.1" is
    // screen 1; screen 0 when it names none; empty: $DISPLAY), as Qt's
    // connection chose it.
    static unsigned long Root(const std::string& display);

    unsigned long Id() const { return id; }
    // Whether the id names a window: any other drawable (a pixmap) or none
    // at all cannot show the picture.
    bool IsWindow() const { return isWindow; }
    QSize Size() const;

    std::function<void(QSize)> OnResized;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    unsigned long id;
    bool isWindow = false;
};
