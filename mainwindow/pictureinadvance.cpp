/*
 * Decodes a picture file on a worker thread from construction onward, so that deliver() later only
 * has to put it into the pixmap cache. The thread alone writes image, and image is read only after
 * wait() has returned, in deliver() and in the destructor.
 */
#include "mainwindow/pictureinadvance.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPixmap>
#include <QPixmapCache>
#include <QThread>

namespace
{

// A number as QPixmap::load writes it into its keys: byte by byte in memory order, each low digit first.
template <typename T> QString hexDigits(T value)
{
    QString text;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    // The bytes are written in memory order, low digit first: on a little-endian machine, 0x1A as
    // a 32-bit value gives "a1000000".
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

PictureInAdvance::PictureInAdvance(const QString& path)
    : path(path), thread(QThread::create([this] { image = QImage(this->path); }))
{
    thread->start();
}

PictureInAdvance::~PictureInAdvance()
{
    // Blocks until the decode ends, so the thread never writes into an object that is gone.
    thread->wait();
}

void PictureInAdvance::deliver()
{
    thread->wait();
    // A file that fails to decode leaves the image null, and nothing is cached.
    if (!image.isNull())
        QPixmapCache::insert(pixmapCacheKey(path), QPixmap::fromImage(std::move(image)));
}
