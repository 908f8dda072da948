/*
 * Builds the shared vector shapes and draws the two compound marks used across the artwork. The
 * path builders return QPainterPaths made from polygons, rounded rectangles and ellipses combined
 * by union and subtraction, so callers can fill them, map them through a transform or use them as
 * cut-outs. drawLogoMark and drawArrow wrap their drawing in save and restore, so the caller's pen
 * and brush come back unchanged. Wordmark pairs a bold and a light font and draws the two halves
 * of the name so that they meet exactly where width() says.
 */
#include "painting.h"

#include "palette.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>
#include <QtMath>

namespace art
{

QPen roundPen(const QColor& colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPainterPath gearPath(const QPointF& centre, qreal outer, qreal root, int teeth, qreal hole)
{
    // Angle taken by one tooth and its gap; for the 7 teeth of the settings gear this is about
    // 51.4 degrees.
    const qreal step = 2 * M_PI / teeth;
    // The y offset is negated because screen y grows downward, so angles run counter-clockwise on
    // screen as in maths.
    auto at = [&](qreal angle, qreal radius) {
        return centre + QPointF(radius * qCos(angle), -radius * qSin(angle));
    };
    QPolygonF outline;
    for (int i = 0; i < teeth; ++i) {
        // The first tooth is centred straight up. Its base spans ±0.30 step on the root radius and
        // its tip ±0.17 step on the outer radius, giving a trapezoid and leaving 0.4 step of root
        // circle between teeth.
        const qreal a = M_PI / 2 + i * step;
        outline << at(a - 0.30 * step, root) << at(a - 0.17 * step, outer) << at(a + 0.17 * step, outer)
                << at(a + 0.30 * step, root);
    }
    QPainterPath path;
    path.addPolygon(outline);
    path.closeSubpath();
    // A hole of zero or less leaves the gear solid.
    if (hole > 0)
        path.addEllipse(centre, hole, hole);
    // With odd-even filling, the circle inside the outline is left empty instead of being filled
    // twice.
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

QPainterPath binPath(const QRectF& box)
{
    const qreal w = box.width();
    const qreal h = box.height();
    const qreal x = box.left();
    const qreal y = box.top();
    // Lid with a handle loop on top.
    QPainterPath handle;
    // The handle runs from the top down to 0.18 h and the lid starts at 0.13 h, so the two overlap
    // and join into one outline.
    handle.addRoundedRect(QRectF(x + 0.34 * w, y, 0.32 * w, 0.18 * h), 0.06 * w, 0.06 * w);
    QPainterPath handleHole;
    handleHole.addRect(QRectF(x + 0.44 * w, y + 0.07 * h, 0.12 * w, 0.12 * h));
    QPainterPath lid;
    lid.addRoundedRect(QRectF(x, y + 0.13 * h, w, 0.12 * h), 0.05 * w, 0.05 * w);
    // The hole is cut from the handle before the union, so the part of it that falls over the lid
    // is filled again and only the opening above the lid stays empty.
    lid = lid.united(handle.subtracted(handleHole));
    // Body, slightly narrower at the bottom, with rounded lower corners.
    QPainterPath body;
    // The body starts at 0.30 h, leaving a 0.05 h gap below the lid, which ends at 0.25 h.
    const qreal top = y + 0.30 * h;
    const qreal bottom = y + h;
    const qreal r = 0.12 * w;
    body.moveTo(x + 0.08 * w, top);
    body.lineTo(x + 0.92 * w, top);
    // The sides taper from 0.08..0.92 w at the top to 0.16..0.84 w at the bottom corners.
    body.lineTo(x + 0.84 * w, bottom - r);
    body.quadTo(x + 0.82 * w, bottom, x + 0.84 * w - r, bottom);
    body.lineTo(x + 0.16 * w + r, bottom);
    body.quadTo(x + 0.18 * w, bottom, x + 0.16 * w, bottom - r);
    body.closeSubpath();
    // Two slits.
    for (qreal sx : {0.36, 0.58}) {
        QPainterPath slit;
        // Each slit runs from 0.44 h to 0.86 h of the box.
        slit.addRoundedRect(QRectF(x + sx * w, top + 0.14 * h, 0.06 * w, 0.42 * h), 0.03 * w, 0.03 * w);
        body = body.subtracted(slit);
    }
    return lid.united(body);
}

QPainterPath wrenchPath(qreal length, qreal width)
{
    const qreal half = length / 2;
    // For wrenchPath(30, 8): half is 15 and headRadius 10, so the handle covers x -15..5, the head
    // circle x -5..15, and the jaw cut spans x 5..20 at |y| up to 3.36, opening the head on its
    // right.
    const qreal headRadius = width * 1.25;
    QPainterPath handle;
    handle.addRoundedRect(QRectF(-half, -width / 2, length - headRadius, width), width / 2, width / 2);
    QPainterPath head;
    head.addEllipse(QPointF(half - headRadius, 0), headRadius, headRadius);
    QPainterPath jaw;
    jaw.addRect(QRectF(half - headRadius, -width * 0.42, headRadius * 1.5, width * 0.84));
    return handle.united(head).subtracted(jaw);
}

void drawLogoMark(QPainter& p, const QRectF& box)
{
    p.save();
    // Every proportion below is taken from the width only, so the box is expected to be square.
    const qreal s = box.width();
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, palette::kTealLight);
    fill.setColorAt(1, palette::kTealDark);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 0.24 * s, 0.24 * s);

    // Three level bars standing on a common base line, like a small equalizer.
    const qreal barWidth = 0.15 * s;
    const qreal gap = 0.09 * s;
    const qreal base = box.top() + 0.78 * s;
    const qreal heights[] = {0.34, 0.56, 0.44};
    // The three bars and two gaps take 0.63 s in all; starting half of that left of the centre
    // centres the group.
    qreal x = box.center().x() - (3 * barWidth + 2 * gap) / 2;
    p.setBrush(Qt::white);
    for (qreal h : heights) {
        p.drawRoundedRect(QRectF(x, base - h * s, barWidth, h * s), barWidth / 2, barWidth / 2);
        x += barWidth + gap;
    }
    p.restore();
}

void drawArrow(QPainter& p, const QPointF& from, const QPointF& to, qreal head, const QPen& pen)
{
    p.save();
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawLine(from, to);
    // Both wings start at the tip and point back along the shaft, turned 45 degrees either way, so
    // the head is an open right-angled V of length `head`.
    const QLineF back(to, from);
    QLineF wing1 = back;
    wing1.setLength(head);
    wing1.setAngle(back.angle() + 45);
    QLineF wing2 = back;
    wing2.setLength(head);
    wing2.setAngle(back.angle() - 45);
    QPainterPath heads;
    heads.moveTo(wing1.p2());
    heads.lineTo(to);
    heads.lineTo(wing2.p2());
    p.drawPath(heads);
    p.restore();
}

namespace
{
const QString kFirst = QStringLiteral("KVOR");
const QString kSecond = QStringLiteral(" Sound");
} // namespace

Wordmark wordmark(int pixelSize)
{
    Wordmark name{QFont(QStringLiteral("Noto Sans")), QFont(QStringLiteral("Noto Sans"))};
    name.bold.setBold(true);
    name.bold.setPixelSize(pixelSize);
    name.light.setPixelSize(pixelSize);
    return name;
}

qreal Wordmark::width() const
{
    // Same advances as draw() uses to place the second half, so this width matches the drawn text.
    return QFontMetricsF(bold).horizontalAdvance(kFirst) + QFontMetricsF(light).horizontalAdvance(kSecond);
}

void Wordmark::draw(QPainter& p, const QPointF& baselineStart) const
{
    p.setFont(bold);
    p.setPen(palette::kTealDark);
    p.drawText(baselineStart, kFirst);
    p.setFont(light);
    p.setPen(QColor(0x5E, 0x78, 0x7A));
    // The light half starts at the bold half's advance, on the same baseline.
    p.drawText(baselineStart + QPointF(QFontMetricsF(bold).horizontalAdvance(kFirst), 0), kSecond);
}

} // namespace art
