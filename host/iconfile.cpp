/*
 * Builds a Windows .ico file in memory. Each image is first encoded as PNG into its own buffer.
 * Then come a 6-byte header, one 16-byte directory entry per image and the PNG data, in the same
 * order as the entries, all written little-endian. applicationIconFile renders the logo at fixed
 * sizes and passes the images through.
 */
#include "host/iconfile.h"

#include "ui/elements/logomark.h"

#include <QBuffer>
#include <QDataStream>

namespace vorna {

QByteArray iconFile(const QList<QImage> &images)
{
    QList<QByteArray> pngs;
    for (const QImage &image : images) {
        // The square, at-most-256 rule is checked only where Q_ASSERT is compiled in; other builds
        // write whatever size they are given.
        Q_ASSERT(image.width() == image.height() && image.width() <= 256);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        pngs.append(png);
    }

    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::LittleEndian);
    // ICONDIR: reserved, type 1 (icon), number of entries.
    stream << quint16(0) << quint16(1) << quint16(images.size());
    // The first PNG starts after the header and every entry: for six images that is 6 + 16 * 6 =
    // 102, and each later offset adds the size of the PNG before it.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        // The width and height fields are one byte each, so 256 cannot fit and is written as 0.
        const int size = images[i].width();
        // ICONDIRENTRY: width and height (0 means 256), colours, reserved, planes, bits per
        // pixel, size of the data and where it starts.
        stream << quint8(size >= 256 ? 0 : size) << quint8(size >= 256 ? 0 : size) << quint8(0) << quint8(0)
               << quint16(1) << quint16(32) << quint32(pngs[i].size()) << offset;
        offset += quint32(pngs[i].size());
    }
    for (const QByteArray &png : pngs)
        stream.writeRawData(png.constData(), int(png.size()));
    return out;
}

QByteArray applicationIconFile()
{
    QList<QImage> images;
    for (int size : {16, 24, 32, 48, 64, 256})
        images.append(logoImage(size));
    return iconFile(images);
}

} // namespace vorna
