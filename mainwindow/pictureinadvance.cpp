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

PicturesInAdvance::PicturesInAdvance(QStringList first, std::function<void()> then, QStringList last)
    : first(listed(first)), last(listed(last)), then(std::move(then)), thread(QThread::create([this] {
          decode(this->first);
          firstDecoded.release();
          if (this->then)
              this->then();
          decode(this->last);
      }))
{
    thread->start();
}

PicturesInAdvance::~PicturesInAdvance()
{
    thread->wait();
}

void PicturesInAdvance::deliverFirst()
{
    if (firstDelivered)
        return;
    firstDecoded.acquire();
    deliver(first);
    firstDelivered = true;
}

void PicturesInAdvance::deliverAll()
{
    deliverFirst();
    thread->wait();
    deliver(last);
}

std::vector<PicturesInAdvance::Picture> PicturesInAdvance::listed(const QStringList& paths)
{
    std::vector<Picture> pictures;
    for (const QString& path : paths)
        pictures.push_back({path, {}});
    return pictures;
}

void PicturesInAdvance::decode(std::vector<Picture>& pictures)
{
    for (Picture& picture : pictures)
        picture.image = QImage(picture.path);
}

void PicturesInAdvance::deliver(std::vector<Picture>& pictures)
{
    for (Picture& picture : pictures) {
        if (!picture.image.isNull())
            QPixmapCache::insert(pixmapCacheKey(picture.path), QPixmap::fromImage(std::move(picture.image)));
        picture.image = QImage();
    }
}
