// The main window's background (everything under the widgets) and the application logo.
#include "artwork.h"
#include "layout.h"
#include "painting.h"
#include "palette.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

namespace art
{

namespace
{

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// A horizontal hairline that fades out at both ends.
void drawFadingLine(QPainter& p, qreal x0, qreal x1, qreal y, const QColor& colour, qreal thickness = 1)
{
    QLinearGradient g(x0, 0, x1, 0);
    g.setColorAt(0, withAlpha(colour, 0));
    g.setColorAt(0.12, colour);
    g.setColorAt(0.88, colour);
    g.setColorAt(1, withAlpha(colour, 0));
    p.fillRect(QRectF(x0, y, x1 - x0, thickness), g);
}

void drawVerticalFadingLine(QPainter& p, qreal x, qreal y0, qreal y1, const QColor& colour)
{
    QLinearGradient g(0, y0, 0, y1);
    g.setColorAt(0, withAlpha(colour, 0));
    g.setColorAt(0.15, colour);
    g.setColorAt(0.85, colour);
    g.setColorAt(1, withAlpha(colour, 0));
    p.fillRect(QRectF(x, y0, 1, y1 - y0), g);
}

// A rounded card with a faint shadow below it.
void drawCard(QPainter& p, const QRectF& r, qreal radius, const QColor& top, const QColor& bottom)
{
    p.setPen(Qt::NoPen);
    for (int i = 3; i >= 1; --i) {
        p.setBrush(QColor(0, 70, 70, 7));
        p.drawRoundedRect(r.adjusted(-i * 0.5, 0, i * 0.5, i * 1.0), radius + i * 0.5, radius + i * 0.5);
    }
    QLinearGradient fill(0, r.top(), 0, r.bottom());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setBrush(fill);
    p.setPen(QPen(palette::kLine, 1));
    p.drawRoundedRect(r, radius, radius);
}

// The channel a slider's level bar runs in, with its scale dots on both sides.
void drawSliderTrack(QPainter& p, int left)
{
    const qreal cx = layout::centreX(left);
    for (int value = 0; value <= layout::kMaxValue; ++value) {
        const qreal y = layout::handleCentreY(value);
        const bool major = value == 0 || value == 12 || value == layout::kMaxValue;
        p.setPen(Qt::NoPen);
        if (major) {
            p.setBrush(withAlpha(palette::kTeal, 150));
            p.drawRoundedRect(QRectF(cx - 19, y - 1, 6, 2), 1, 1);
            p.drawRoundedRect(QRectF(cx + 13, y - 1, 6, 2), 1, 1);
        } else {
            p.setBrush(palette::kTick);
            p.drawEllipse(QPointF(cx - 14, y), 1.1, 1.1);
            p.drawEllipse(QPointF(cx + 14, y), 1.1, 1.1);
        }
    }

    // The level bar is 14 px wide and ends 1 px above the slider's bottom edge; the channel leaves a
    // 2 px rim around it.
    const qreal top = layout::kSliderTop - 2;
    const qreal bottom = layout::kSliderTop + layout::kSliderHeight + 3;
    const QRectF channel(cx - 9, top, 18, bottom - top);
    p.setPen(QPen(QColor(255, 255, 255, 230), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(channel.adjusted(-0.5, -0.5, 0.5, 1.5), 8, 8);
    QLinearGradient across(channel.left(), 0, channel.right(), 0);
    across.setColorAt(0, QColor(0xD3, 0xDF, 0xDF));
    across.setColorAt(0.5, palette::kGroove);
    across.setColorAt(1, QColor(0xDA, 0xE4, 0xE4));
    p.setPen(QPen(QColor(0xC2, 0xD3, 0xD3), 1));
    p.setBrush(across);
    p.drawRoundedRect(channel.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
    // Inner shadow at the top end.
    QLinearGradient shade(0, top, 0, top + 10);
    shade.setColorAt(0, QColor(0, 60, 60, 30));
    shade.setColorAt(1, QColor(0, 60, 60, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRoundedRect(channel.adjusted(1, 1, -1, -1), 7, 7);
}

void drawHeader(QPainter& p)
{
    QLinearGradient band(0, 0, 0, 50);
    band.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    band.setColorAt(1, QColor(0xEE, 0xF8, 0xF8));
    p.fillRect(QRectF(0, 0, layout::kWidth, 50), band);
    drawFadingLine(p, 6, layout::kWidth - 6, 50, withAlpha(palette::kBorder, 120));
    QLinearGradient shadow(0, 51, 0, 56);
    shadow.setColorAt(0, QColor(0, 90, 90, 16));
    shadow.setColorAt(1, QColor(0, 90, 90, 0));
    p.fillRect(QRectF(3, 51, layout::kWidth - 6, 5), shadow);

    // An accent bar just before the title text (which starts after three spaces).
    QLinearGradient accent(0, 12, 0, 32);
    accent.setColorAt(0, palette::kLevelTop);
    accent.setColorAt(1, palette::kLevelBottom);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRoundedRect(QRectF(12, 12, 4, 20), 2, 2);
}

// Plates under the borderless text buttons, so that they read as buttons.
void drawButtonPlate(QPainter& p, const QRect& r)
{
    const QRectF plate = QRectF(r).adjusted(4.5, 3.5, -4.5, -3.5);
    drawCard(p, plate, 6, QColor(0xFF, 0xFF, 0xFF), QColor(0xF1, 0xF9, 0xF9));
}

void drawSliderPanel(QPainter& p)
{
    const QRectF panel(30.5, 124.5, 745, 376);
    drawCard(p, panel, 10, QColor(0xFF, 0xFF, 0xFF), QColor(0xF7, 0xFB, 0xFB));

    // The gain slider has a tinted bay of its own, set apart from the bands.
    QPainterPath bay;
    bay.addRoundedRect(panel.adjusted(0.5, 0.5, 0, -0.5), 9.5, 9.5);
    QPainterPath leftPart;
    leftPart.addRect(QRectF(panel.left(), panel.top(), 109.5 - panel.left(), panel.height()));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF0, 0xF9, 0xF9));
    p.drawPath(bay.intersected(leftPart));
    drawVerticalFadingLine(p, 109, 132, 494, palette::kLine);

    // The 0 dB line across both groups, and leaders from the scale captions to the first band.
    const QColor zero = withAlpha(palette::kBorder, 110);
    const qreal y0 = layout::handleCentreY(12);
    QPen dashes(zero, 1, Qt::CustomDashLine, Qt::FlatCap);
    dashes.setDashPattern({3, 3});
    p.setPen(dashes);
    p.drawLine(QPointF(40, y0 + 0.5), QPointF(100, y0 + 0.5));
    p.drawLine(QPointF(170, y0 + 0.5), QPointF(767, y0 + 0.5));
    const QColor leader = withAlpha(palette::kTick, 200);
    dashes.setColor(leader);
    dashes.setDashPattern({1, 3});
    p.setPen(dashes);
    for (int value : {0, layout::kMaxValue}) {
        const qreal y = layout::handleCentreY(value) + 0.5;
        p.drawLine(QPointF(121, y), QPointF(layout::centreX(layout::kBandLeft[0]) - 20, y));
    }
}

void drawMakerMark(QPainter& p)
{
    const QRectF box(layout::kInfo);
    const QRectF mark(box.left() + 4, box.center().y() - 11, 22, 22);
    drawLogoMark(p, mark);

    Wordmark name = wordmark(15);
    const qreal room = box.right() - mark.right() - 8;
    if (name.width() > room)
        name = wordmark(int(15 * room / name.width()));
    const qreal baseline = box.center().y() + QFontMetricsF(name.bold).capHeight() / 2;
    name.draw(p, QPointF(mark.right() + 6, baseline));
}

} // namespace

void drawBackground(QPainter& p)
{
    QLinearGradient page(0, 0, 0, layout::kHeight);
    page.setColorAt(0, palette::kPageTop);
    page.setColorAt(1, palette::kPageBottom);
    p.fillRect(QRect(0, 0, layout::kWidth, layout::kHeight), page);

    // The style sheet places the picture inside the window's 2 px border (background-origin: padding),
    // so window point (x, y) shows picture point (x - 2, y - 2). Draw in window coordinates.
    p.translate(-layout::kBackgroundOffset, -layout::kBackgroundOffset);
    drawHeader(p);
    for (const QRect& r : {layout::kReset, layout::kImport, layout::kExport})
        drawButtonPlate(p, r);
    drawSliderPanel(p);
    drawSliderTrack(p, layout::kGainLeft);
    for (int left : layout::kBandLeft)
        drawSliderTrack(p, left);

    drawFadingLine(p, 20, layout::kWidth - 20, 515, palette::kLine);
    drawButtonPlate(p, layout::kSettings);
    drawMakerMark(p);
}

void drawLogo(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 60, 60, 40));
    p.drawRoundedRect(QRectF(3, 4.5, 58, 58), 14, 14);
    drawLogoMark(p, QRectF(2, 2, 60, 60));
}

} // namespace art
