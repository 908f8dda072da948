// The slider handle, the striped level bar of the gain slider and the enable switch.
#include "artwork.h"
#include "painting.h"
#include "palette.h"

#include <QLinearGradient>
#include <QPainter>

namespace art
{

// The handle is drawn at twice the size it is shown (30 x 20 inside a 32 x 20 handle), so every edge and
// line below sits on even pixels and stays sharp when halved.
static void drawKnobIn(QPainter& p, const QColor& light, const QColor& dark, const QColor& rim)
{
    const QRectF body(1, 1, 58, 38);
    QLinearGradient fill(0, 0, 0, 40);
    fill.setColorAt(0, light);
    fill.setColorAt(1, dark);
    p.setPen(QPen(rim, 2));
    p.setBrush(fill);
    p.drawRoundedRect(body, 11, 11);

    // A soft highlight along the upper edge.
    QLinearGradient shine(0, 2, 0, 20);
    shine.setColorAt(0, QColor(255, 255, 255, 120));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawRoundedRect(QRectF(4, 3, 52, 18), 8, 8);

    // Two grip lines across the middle.
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRoundedRect(QRectF(16, 14, 28, 4), 2, 2);
    p.drawRoundedRect(QRectF(16, 22, 28, 4), 2, 2);
}

void drawKnob(QPainter& p)
{
    drawKnobIn(p, palette::kTealLight, palette::kTeal, palette::kTealDark);
}

void drawKnobDisabled(QPainter& p)
{
    drawKnobIn(p, QColor(0xC9, 0xCE, 0xCE), QColor(0xA3, 0xAA, 0xAA), QColor(0x8E, 0x96, 0x96));
}

// Tiled under the gain slider's handle. Its top is always at the handle, and the bar is at most
// 294 px long, so the colour runs through the gradient over that length and then stays.
static void drawStripesIn(QPainter& p, const QColor& top, const QColor& bottom)
{
    // The picture's size in its own units, whatever the scale it is drawn at.
    const qreal scale = p.device()->devicePixelRatioF();
    const int h = qRound(p.device()->height() / scale);
    const int w = qRound(p.device()->width() / scale);
    QLinearGradient fill(0, 0, 0, 294);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    for (int y = 1; y < h; y += 5)
        p.fillRect(QRect(0, y, w, 3), fill);
}

void drawStripes(QPainter& p)
{
    drawStripesIn(p, palette::kLevelTop, palette::kLevelBottom);
}

void drawStripesDisabled(QPainter& p)
{
    drawStripesIn(p, palette::kGreyTop, palette::kGreyBottom);
}

// 72 x 36, shown at 32 x 16.
static void drawSwitch(QPainter& p, bool on)
{
    const QRectF track(1, 2, 70, 32);
    if (on) {
        QLinearGradient fill(0, 2, 0, 34);
        fill.setColorAt(0, palette::kTealLight);
        fill.setColorAt(1, palette::kTeal);
        p.setPen(QPen(palette::kTealDark, 1.5));
        p.setBrush(fill);
    } else {
        QLinearGradient fill(0, 2, 0, 34);
        fill.setColorAt(0, QColor(0xBE, 0xC6, 0xC6));
        fill.setColorAt(1, palette::kGreyLight);
        p.setPen(QPen(QColor(0xA6, 0xB0, 0xB0), 1.5));
        p.setBrush(fill);
    }
    p.drawRoundedRect(track, 16, 16);

    const QPointF knob(on ? 54 : 18, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 40, 40, 50));
    p.drawEllipse(knob + QPointF(0, 1.5), 13.5, 13.5);
    p.setBrush(Qt::white);
    p.drawEllipse(knob, 13, 13);
    if (on) {
        QPainterPath tick;
        tick.moveTo(knob + QPointF(-6, 0.5));
        tick.lineTo(knob + QPointF(-1.5, 5));
        tick.lineTo(knob + QPointF(6.5, -4.5));
        p.setPen(roundPen(palette::kTeal, 3.6));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
}

void drawSwitchOn(QPainter& p)
{
    drawSwitch(p, true);
}

void drawSwitchOff(QPainter& p)
{
    drawSwitch(p, false);
}

} // namespace art
