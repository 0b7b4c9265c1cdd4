#include "host/qt/PictureFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QStandardPaths>
#include <stdexcept>

#include "toolkit/WholeFile.h"

QImage ShownPicture(const TImage& image, TColor face)
{
    const TBitmap shown = PictureArea(image, face);
    // The pixels are 0xFFRRGGBB, Qt's RGB32; copy() detaches from `shown`.
    return QImage(reinterpret_cast<const uchar*>(shown.Scanline(0)), shown.Width(), shown.Height(),
                  static_cast<qsizetype>(shown.Width()) * 4, QImage::Format_RGB32)
        .copy();
}

QString DefaultPicturePath(const QDateTime& now)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    return QDir(folder).filePath("verdigris-" + now.toString("yyyy-MM-dd-HHmmss") + ".png");
}

void WritePng(const QImage& picture, const QString& path)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture)) throw std::runtime_error("cannot encode PNG: " + writer.errorString().toStdString());
    const QByteArray& bytes = buffer.data();
    WriteWholeFile(QFile::encodeName(path).toStdString(), std::string_view(bytes.constData(), bytes.size()));
}
