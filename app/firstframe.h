// A mark for start-up measurements: with KVOR_MARK_FIRST_FRAME set, the line "first frame" goes to
// standard error as soon as the window's first frame has been painted and handed to the display. Where
// the process can tell, a line "processor time <ms> ms" comes just before it: what all its threads had
// used by then, before the work that follows the frame (the tray, the engine) adds to it.
// Header only, so that the bare dialog the start-up benchmark compares with marks the same way.
#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#ifdef Q_OS_UNIX
#include <time.h>
#endif

inline void markFirstFrame(QWidget* window)
{
    if (!qEnvironmentVariableIsSet("KVOR_MARK_FIRST_FRAME"))
        return;
    struct Mark : QObject {
        using QObject::QObject;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                // The painting and the flush that follows it finish before the next turn of the loop.
                QTimer::singleShot(0, [] {
#ifdef Q_OS_UNIX
                    timespec used{};
                    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) == 0)
                        std::fprintf(stderr, "processor time %.3f ms\n",
                                     double(used.tv_sec) * 1e3 + double(used.tv_nsec) / 1e6);
#endif
                    std::fputs("first frame\n", stderr);
                    std::fflush(stderr);
                });
                deleteLater();
                parent()->removeEventFilter(this);
            }
            return false;
        }
    };
    window->installEventFilter(new Mark(window));
}
