// What the program's frameless windows share: the rounded mask and dragging by the heading.
#pragma once

#include <QPoint>
#include <QRegion>
#include <QSize>

class QEvent;
class QObject;
class QWidget;

// The region of a rectangle of the given size with its corners cut to quarter circles of the given
// radius.
QRegion roundedRegion(const QSize& size, int radius);

// Moves window while the left button drags its heading. Called from an application-wide event filter
// with every event; acts only on presses and moves whose target is heading, and never consumes them.
// dragPos keeps the offset of the cursor inside the window between the press and the moves. heading
// is a widget inside window.
void dragByHeading(QWidget* window, const QObject* heading, QPoint& dragPos, const QObject* watched,
                   const QEvent* event);
