/*
 * Builds a time-stamped path for a picture and writes the encoded PNG through WriteWholeFile.
 */
#include "host/qt/PictureFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "toolkit/PictureFiles.h"
#include "toolkit/WholeFile.h"

QString DefaultPicturePath(const QDateTime& now)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    // The name resolves to seconds, so two calls within one second give the same path.
    return QDir(folder).filePath("verdigris-" + now.toString("yyyy-MM-dd-HHmmss") + ".png");
}

void WritePng(const TBitmap& picture, const QString& path)
{
    WriteWholeFile(QFile::encodeName(path).toStdString(), EncodePng(picture));
}
