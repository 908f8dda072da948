#include "profiles/profilenames.h"

namespace profilenames
{

int findName(const QStringList& texts, const QString& name)
{
    return texts.lastIndexOf(name);
}

QString uniqueName(const QString& name, const QStringList& texts, const QDateTime& now)
{
    if (findName(texts, name) < 0)
        return name;
    return name + now.toString(QStringLiteral(" dd.MM.yyyy hh:mm:ss"));
}

QString fileNameFor(const QString& name)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString file = name;
    for (QChar& c : file)
        if (c.category() == QChar::Other_Control || forbidden.contains(c))
            c = QLatin1Char('_');
    while (file.endsWith(QLatin1Char('.')) || file.endsWith(QLatin1Char(' ')))
        file.chop(1);
    return file;
}

QString bareFileName(const QString& path)
{
    QString name = path;
    name.remove(0, name.lastIndexOf(QLatin1Char('/')) + 1);
    name.remove(0, name.lastIndexOf(QLatin1Char('\\')) + 1);
    return name;
}

} // namespace profilenames
