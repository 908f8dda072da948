// Start-up work that the window's first frame would otherwise wait for, done on a thread of its own
// while the main thread builds the window.
#pragma once

#include <QSemaphore>
#include <QString>
#include <QThread>

#include <memory>

class WarmUp
{
public:
    // Starts, once the application object exists: loading the image-format plugins (the first
    // picture read by file name asks every installed one whether it reads the picture), loading the
    // SQLite driver plugin (which the window's database connection then finds loaded), building the
    // font database (the system's font configuration and every installed face, which the first
    // measured text would build) and registering the design's faces from <appDir>/fonts where the
    // system has none (cheap once the database is built, dear before). All are shared by all threads and safe to build from any.
    explicit WarmUp(const QString& appDir);
    // Waits for the thread (a few milliseconds of work, long over once the window is up).
    ~WarmUp();
    WarmUp(const WarmUp&) = delete;
    WarmUp& operator=(const WarmUp&) = delete;

    // Returns once the design's faces are registered: text measured before would find another face
    // where the system has none of its own.
    void waitForFonts();

private:
    QSemaphore fontsReady;
    std::unique_ptr<QThread> thread;
};
