// Button glyphs and the pictures of the profile list. Several are shown smaller than drawn (min, close and
// settings at 16 px, reset at 22 px, the list pictures at 22 px tall), so their strokes are kept heavy.
#include "artwork.h"
#include "painting.h"
#include "palette.h"

#include <QPainter>
#include <QtMath>

namespace art
{

void drawMin(QPainter& p)
{
    p.setPen(roundPen(palette::kInk, 3.4));
    p.drawLine(QPointF(7.5, 17.5), QPointF(22.5, 17.5));
}

static void drawCross(QPainter& p, const QPointF& centre, qreal half, const QPen& pen)
{
    p.setPen(pen);
    p.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
    p.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
}

void drawClose(QPainter& p)
{
    drawCross(p, QPointF(13, 12.5), 6.5, roundPen(palette::kInk, 3.4));
}

void drawCloseWhite(QPainter& p)
{
    drawCross(p, QPointF(12, 12), 5, roundPen(Qt::white, 2.6));
}

void drawReset(QPainter& p)
{
    // An open circle running counter-clockwise, the arrow head at the top pointing left into the gap.
    const QPointF c(18, 18.5);
    const qreal r = 11;
    const qreal startDeg = 100;
    const qreal sweepDeg = -285;
    QPainterPath arc;
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    arc.arcMoveTo(box, startDeg);
    arc.arcTo(box, startDeg, sweepDeg);
    p.setPen(roundPen(palette::kTeal, 3.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);

    const qreal a = qDegreesToRadians(startDeg);
    const QPointF at = c + QPointF(r * qCos(a), -r * qSin(a));
    const QPointF dir(-qSin(a), -qCos(a)); // direction of travel, counter-clockwise on screen
    const QPointF normal(qCos(a), -qSin(a));
    const qreal length = 10;
    const qreal half = 6;
    QPolygonF head;
    head << at + dir * (0.62 * length) << at - dir * (0.38 * length) + normal * half
         << at - dir * (0.38 * length) - normal * half;
    p.setPen(QPen(palette::kTeal, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(palette::kTeal);
    p.drawPolygon(head);
}

void drawImport(QPainter& p)
{
    const QPen pen = roundPen(palette::kTealDark, 2.2);
    drawArrow(p, QPointF(9.5, 1.5), QPointF(9.5, 12.5), 5.2, pen);
    p.setPen(pen);
    p.drawLine(QPointF(2.5, 17), QPointF(16.5, 17));
}

void drawExport(QPainter& p)
{
    const QPen pen = roundPen(palette::kTealDark, 2.2);
    drawArrow(p, QPointF(9.5, 13), QPointF(9.5, 2), 5.2, pen);
    p.setPen(pen);
    p.drawLine(QPointF(2.5, 17), QPointF(16.5, 17));
}

void drawSettings(QPainter& p)
{
    // Shown at 16 px as well as 48: few, large teeth and a heavy wrench.
    const QPointF c(20, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(palette::kTeal);
    p.drawPath(gearPath(c, 19, 13.5, 7, 6));

    // The wrench crosses the gear from the lower right; a cut-out around it keeps the two apart.
    QTransform place;
    place.translate(31.5, 31.5);
    place.rotate(-135);
    const QPainterPath wrench = place.map(wrenchPath(30, 8));
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(QPen(Qt::black, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::black);
    p.drawPath(wrench);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(Qt::NoPen);
    p.setBrush(palette::kInk);
    p.drawPath(wrench);
}

static void drawChevron(QPainter& p, const QColor& colour, qreal top)
{
    p.setPen(roundPen(colour, 2.8));
    p.setBrush(Qt::NoBrush);
    QPainterPath v;
    v.moveTo(3.5, top);
    v.lineTo(9, top + 5);
    v.lineTo(14.5, top);
    p.drawPath(v);
}

void drawComboArrow(QPainter& p)
{
    drawChevron(p, palette::kTealDark, 3);
}

void drawComboArrowDisabled(QPainter& p)
{
    drawChevron(p, palette::kGrey, 3.5);
}

void drawAdd(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(palette::kTeal);
    p.drawEllipse(QPointF(18, 18), 15.5, 15.5);
    p.setPen(roundPen(Qt::white, 3.6));
    p.drawLine(QPointF(18, 10.5), QPointF(18, 25.5));
    p.drawLine(QPointF(10.5, 18), QPointF(25.5, 18));
}

void drawEditDelete(QPainter& p)
{
    // Left half: the gear (edit). Right half: the waste bin (delete).
    p.setPen(Qt::NoPen);
    p.setBrush(palette::kTealDark);
    p.drawPath(gearPath(QPointF(18, 18), 14, 10.5, 8, 4.6));
    p.setBrush(palette::kRed);
    p.drawPath(binPath(QRectF(43, 5, 22, 27)));
}

} // namespace art
