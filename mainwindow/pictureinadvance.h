// Pictures of the icons and style sheets decoded on a worker thread while the window is built, then
// handed to the pixmap cache under the keys QPixmap::load looks them up by, so that the window's icons
// and first polish find them ready instead of decoding them on the way to the first frame. The worker
// can do other preparation between the pictures needed first and the rest.
#pragma once

#include <QImage>
#include <QSemaphore>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QThread;

class PicturesInAdvance
{
public:
    // Starts the worker: it decodes `first`, runs `then`, and decodes `last`.
    PicturesInAdvance(QStringList first, std::function<void()> then, QStringList last);
    ~PicturesInAdvance(); // waits for the worker, if still running

    // Wait for the first pictures, or for all, and put them into the pixmap cache (GUI thread only).
    void deliverFirst();
    void deliverAll();

private:
    struct Picture {
        QString path;
        QImage image;
    };
    static std::vector<Picture> listed(const QStringList& paths);
    static void decode(std::vector<Picture>& pictures);
    static void deliver(std::vector<Picture>& pictures);

    std::vector<Picture> first, last;
    std::function<void()> then;
    QSemaphore firstDecoded;
    bool firstDelivered = false;
    std::unique_ptr<QThread> thread;
};

// The key under which QPixmap::load caches the picture of a file (Qt 5.15).
QString pixmapCacheKey(const QString& path);
