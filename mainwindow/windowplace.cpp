/*
 * Reads and writes the window's top-left point as an INI value in window.ini inside the given
 * folder. initial keeps the stored point only when a strip 40 pixels high and as wide as the
 * window overlaps some screen's available area by at least 100 by 20 pixels. Otherwise it centres
 * the window on the primary screen.
 */
#include "mainwindow/windowplace.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QStyle>

namespace windowplace
{
namespace
{

QString file(const QString& folder)
{
    return folder + QStringLiteral("/window.ini");
}

const QString kKey = QStringLiteral("window/place");

// How much of the window's top edge must stand on a screen for the window to be found and dragged.
constexpr int kTitleHeight = 40;
constexpr int kVisibleWidth = 100;

} // namespace

QPoint initial(const QString& folder, const QSize& size)
{
    const QVariant stored = QSettings(file(folder), QSettings::IniFormat).value(kKey);
    if (stored.canConvert<QPoint>()) {
        const QPoint place = stored.toPoint();
        const QRect title(place, QSize(size.width(), kTitleHeight));
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QRect shown = screen->availableGeometry().intersected(title);
            // For example, a window 500 wide stored 60 pixels short of a screen's right edge shows
            // only 60 pixels there, so it is centred instead.
            if (shown.width() >= kVisibleWidth && shown.height() >= kTitleHeight / 2)
                return place;
        }
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    // With no screen at all there is nothing to centre on, so the origin is returned.
    if (!primary)
        return QPoint();
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, primary->availableGeometry())
        .topLeft();
}

void store(const QString& folder, const QPoint& place)
{
    QSettings settings(file(folder), QSettings::IniFormat);
    settings.setValue(kKey, place);
}

} // namespace windowplace
