#include "mainwindow/windowchrome.h"

#include <QMouseEvent>
#include <QWidget>

QRegion roundedRegion(const QSize& size, int radius)
{
    const int w = size.width();
    const int h = size.height();
    const int d = 2 * radius;
    QRegion region(0, 0, w, h);
    // top-left, top-right, bottom-right, bottom-left: the corner square minus the circle inside it
    const QPoint squares[] = {{0, 0}, {w - radius, 0}, {w - radius, h - radius}, {0, h - radius}};
    const QPoint circles[] = {{0, 0}, {w - d, 0}, {w - d, h - d}, {0, h - d}};
    for (int corner = 0; corner < 4; ++corner) {
        const QRegion square(QRect(squares[corner], QSize(radius, radius)));
        const QRegion circle(QRect(circles[corner], QSize(d, d)), QRegion::Ellipse);
        region -= square.subtracted(circle);
    }
    return region;
}

void dragByHeading(QWidget* window, const QObject* heading, QPoint& dragPos, const QObject* watched,
                   const QEvent* event)
{
    if (watched != heading)
        return;
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove)
        return;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (!(mouse->buttons() & Qt::LeftButton))
        return;
    // The cursor's place inside the window, taken from the window's own coordinates: the window's
    // place on the screen, as the toolkit knows it, can be stale under a window manager that placed
    // the window itself.
    if (event->type() == QEvent::MouseButtonPress)
        dragPos = static_cast<const QWidget*>(heading)->mapTo(window, mouse->pos());
    else
        window->move(mouse->globalPos() - dragPos);
}
