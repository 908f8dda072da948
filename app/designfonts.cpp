/*
 * Lists the two bundled Noto Sans files and registers those found in the fonts folder with Qt's
 * font database. The work is skipped when the family is already installed, and the file also gives
 * the 9-point application font.
 */
#include "app/designfonts.h"

#include <QFontDatabase>

namespace designfonts
{

QStringList files()
{
    return {QStringLiteral("NotoSans-Regular.ttf"), QStringLiteral("NotoSans-Bold.ttf")};
}

int registerFaces(const QString& appDir)
{
    int registered = 0;
    for (const QString& file : files()) {
        // A negative id means the file was missing or unreadable, and it is not counted.
        if (QFontDatabase::addApplicationFont(appDir + QStringLiteral("/fonts/") + file) >= 0)
            ++registered;
    }
    return registered;
}

int registerFacesWhereMissing(const QString& appDir)
{
    if (QFontDatabase().hasFamily(QStringLiteral("Noto Sans")))
        return 0;
    return registerFaces(appDir);
}

QFont applicationFont()
{
    QFont font(QStringLiteral("Noto Sans"));
    font.setPointSize(9);
    return font;
}

} // namespace designfonts
