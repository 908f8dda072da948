// A mark for start-up measurements: with KVOR_MARK_FIRST_FRAME set, the line "first frame" goes to
// standard error as soon as the window's first frame has been painted and handed to the display.
// Header only, so that the bare dialog the start-up benchmark compares with marks the same way.
#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>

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
