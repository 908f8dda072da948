// Shapes shared by several pictures.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPen>
#include <QRectF>

class QPainter;

namespace art
{

// A pen with round caps and joins.
QPen roundPen(const QColor& colour, qreal width);

// A gear: `teeth` trapezoid teeth between the radii, with a round hole in the middle.
QPainterPath gearPath(const QPointF& centre, qreal outer, qreal root, int teeth, qreal hole);

// A waste bin filling `box`: lid with handle, tapering body with two slits.
QPainterPath binPath(const QRectF& box);

// A wrench lying along the x axis from x = -length/2 (handle end) to +length/2 (open jaw).
QPainterPath wrenchPath(qreal length, qreal width);

// The program's mark: a teal rounded square with three white level bars.
void drawLogoMark(QPainter& p, const QRectF& box);

// The program's name as the logo writes it: "KVOR" in bold teal, then " Sound" in grey, in Noto Sans.
struct Wordmark {
    QFont bold, light;
    qreal width() const;
    void draw(QPainter& p, const QPointF& baselineStart) const;
};
Wordmark wordmark(int pixelSize);

// A line from `from` to `to` with an open arrow head at `to`.
void drawArrow(QPainter& p, const QPointF& from, const QPointF& to, qreal head, const QPen& pen);

} // namespace art
