// The Windows setup program's picture: the left side of its welcome and finish pages.
#include "artwork.h"
#include "painting.h"
#include "palette.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <iterator>

namespace art
{

void drawSetupSide(QPainter& p)
{
    const QRectF page(0, 0, kSetupSide.width(), kSetupSide.height());
    QLinearGradient fill(0, 0, 0, page.height());
    fill.setColorAt(0, palette::kPageTop);
    fill.setColorAt(1, palette::kSelector);
    p.fillRect(page, fill);
    // A band of the level bars' colours along the bottom, as the sliders stand in the window.
    const qreal levels[] = {0.55, 0.75, 0.62, 0.45, 0.38, 0.5, 0.68, 0.8};
    const qreal step = page.width() / std::size(levels);
    QLinearGradient bar(0, page.height() - 120, 0, page.height());
    bar.setColorAt(0, palette::kLevelTop);
    bar.setColorAt(1, palette::kLevelBottom);
    p.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < std::size(levels); ++i) {
        const qreal height = 120 * levels[i];
        p.setBrush(bar);
        p.drawRoundedRect(QRectF(i * step + 5, page.height() - height, step - 10, height + 6), 4, 4);
    }

    const QRectF mark(page.center().x() - 36, 56, 72, 72);
    p.setBrush(QColor(0, 60, 60, 40));
    p.drawRoundedRect(mark.translated(1, 2.5), 17, 17);
    drawLogoMark(p, mark);

    const Wordmark name = wordmark(22);
    name.draw(p, QPointF(page.center().x() - name.width() / 2, mark.bottom() + 42));
}

} // namespace art
