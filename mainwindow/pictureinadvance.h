// A large picture of the style sheets decoded on a worker thread while the window is built, then handed
// to the pixmap cache under the key QPixmap::load looks it up by, so the window's first polish finds it
// ready instead of decoding it on the way to the first frame.
#pragma once

#include <QImage>
#include <QString>

#include <memory>

class QThread;

class PictureInAdvance
{
public:
    explicit PictureInAdvance(const QString& path); // starts decoding
    ~PictureInAdvance();                            // waits for the decoding, if still running

    // Waits for the decoding and puts the picture into the pixmap cache (GUI thread only).
    void deliver();

private:
    QString path;
    QImage image;
    std::unique_ptr<QThread> thread;
};

// The key under which QPixmap::load caches the picture of a file (Qt 5.15).
QString pixmapCacheKey(const QString& path);
