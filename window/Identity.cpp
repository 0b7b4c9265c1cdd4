/*
 * Gives the application its desktop entry name and one window icon assembled from six embedded PNG
 * sizes, 16 to 256 pixels.
 */
#include "window/Identity.h"

#include <QApplication>
#include <QIcon>

void SetProgramIdentity()
{
    QGuiApplication::setDesktopFileName(VERDIGRIS_APP_ID);
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) icon.addFile(QString(":/icons/verdigris-%1.png").arg(size));
    QApplication::setWindowIcon(icon);
}
