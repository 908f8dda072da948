#include "prefs/qttexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace
{

// The file name of Qt's translation for a language code of the interface; empty for English, Qt's own.
QString qtFileFor(const QString& code)
{
    if (code == QLatin1String("rus"))
        return QStringLiteral("qtbase_ru");
    return QString();
}

} // namespace

bool QtTexts::load(const QString& code, const QString& langDir)
{
    if (!translator.isEmpty()) {
        QCoreApplication::removeTranslator(&translator);
        translator.load(QString()); // empties it
    }
    const QString file = qtFileFor(code);
    if (file.isEmpty())
        return true;
    if (!translator.load(file, langDir) &&
        !translator.load(file, QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(&translator);
    return true;
}
