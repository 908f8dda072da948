#include "mainwindow/rawpicture.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QPixmapCache>
#include <QResource>
#include <QtEndian>

namespace
{

constexpr qint64 kHeaderBytes = 8;
constexpr quint32 kLargestSide = 16384;

// A number as QPixmap::load writes it into its keys: byte by byte in memory order, each low digit first.
template <typename T> QString hexDigits(T value)
{
    QString text;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (size_t i = 0; i < sizeof value; ++i) {
        text += QLatin1Char("0123456789abcdef"[bytes[i] & 0xf]);
        text += QLatin1Char("0123456789abcdef"[bytes[i] >> 4]);
    }
    return text;
}

} // namespace

QString pixmapCacheKey(const QString& path)
{
    const QFileInfo info(path);
    const uint pixmapType = 0; // QPlatformPixmap::PixmapType
    return QStringLiteral("qt_pixmap") + info.absoluteFilePath() +
           hexDigits(uint(info.lastModified().toSecsSinceEpoch())) + hexDigits(quint64(info.size())) +
           hexDigits(pixmapType);
}

bool cacheRawPicture(const QString& picturePath, const QString& pixelsPath)
{
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return false;
    const QResource pixels(pixelsPath);
    if (!pixels.isValid() || pixels.compressionAlgorithm() != QResource::NoCompression ||
        pixels.size() < kHeaderBytes)
        return false;
    const uchar* data = pixels.data();
    const quint32 width = qFromLittleEndian<quint32>(data);
    const quint32 height = qFromLittleEndian<quint32>(data + 4);
    const uchar* bits = data + kHeaderBytes;
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide ||
        pixels.size() - kHeaderBytes != qint64(width) * height * 4 ||
        reinterpret_cast<quintptr>(bits) % alignof(quint32) != 0)
        return false;
    // Read-only data: QImage never writes to it, and the pixmap takes it over without a copy when its
    // format is the screen's (else the pixmap converts, as it would a decoded picture).
    const QImage image(bits, int(width), int(height), int(width) * 4, QImage::Format_RGB32);
    return QPixmapCache::insert(pixmapCacheKey(picturePath), QPixmap::fromImage(image));
}
