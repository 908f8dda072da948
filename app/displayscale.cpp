#include "app/displayscale.h"

#include <QGuiApplication>

void followDisplayScale()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // The toolkit's scale comes from the screen's logical resolution, which the desktop's scale sets;
    // fonts sized in points would grow with that resolution once more on a desktop whose scale the
    // toolkit does not follow (or rounds).
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    // 125 % is 1.25, not rounded to 1 (text too small beside the desktop's) or 2 (a window too large).
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}
