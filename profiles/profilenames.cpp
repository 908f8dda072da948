/*
 * Fits profile names to the texts already in the selector and to file names. uniqueName tests each
 * candidate with findName, adding a timestamp and then a counter until no text matches.
 * fileNameFor turns a name into a file name that travels, within the room that fileNameRoom works
 * out for a folder. bareFileName cuts a path down to the file name a profile is bound to.
 */
#include "profiles/profilenames.h"

#include <QDir>

namespace profilenames
{

int findName(const QStringList& texts, const QString& name)
{
    // lastIndexOf compares exactly, so "Game" and "game" are different names.
    return texts.lastIndexOf(name);
}

QString uniqueName(const QString& name, const QStringList& texts, const QDateTime& now)
{
    if (findName(texts, name) < 0)
        return name;
    const QString dated = name + now.toString(QStringLiteral(" dd.MM.yyyy hh:mm:ss"));
    QString unique = dated;
    // n starts at 2: with the name and its dated form both taken, " (2)" is tried first, then "
    // (3)" and so on, until one is free.
    for (int n = 2; findName(texts, unique) >= 0; ++n)
        unique = dated + QStringLiteral(" (%1)").arg(n);
    return unique;
}

namespace
{

void chopDotsAndBlanks(QString& file)
{
    // Repeats until neither ends the text, so "a. . " becomes "a".
    while (file.endsWith(QLatin1Char('.')) || file.endsWith(QLatin1Char(' ')))
        file.chop(1);
}

} // namespace

int fileNameRoom(const QString& folder)
{
#ifdef Q_OS_WIN
    constexpr int kMaxPath = 259; // MAX_PATH less the terminating zero
    // used counts the folder's absolute native path plus one for the separator. For example, a
    // 200-character folder leaves 259 - 201 = 58; qBound keeps the result between 1 and
    // kMaxFileName.
    const int used = int(QDir::toNativeSeparators(QDir(folder).absolutePath()).size()) + 1;
    return qBound(1, kMaxPath - used, kMaxFileName);
#else
    Q_UNUSED(folder)
    return kMaxFileName;
#endif
}

QString fileNameFor(const QString& name, const QString& suffix, int room)
{
    room = qMin(room, kMaxFileName);
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString file = name;
    for (QChar& c : file)
        if (c.category() == QChar::Other_Control || forbidden.contains(c))
            c = QLatin1Char('_');
    chopDotsAndBlanks(file);
    const QString ending = QLatin1Char('.') + suffix;
    const auto fits = [&ending, room](const QString& base) {
        const QString whole = base + ending;
        return whole.size() <= room && whole.toUtf8().size() <= kMaxFileName;
    };
    if (!fits(file)) {
        // Cut whole characters only: a pair of surrogates stays together.
        int size = qMin(file.size(), room - int(ending.size()));
        while (size > 0 && (file.at(size - 1).isHighSurrogate() || !fits(file.left(size))))
            --size;
        file.truncate(size);
        // Cutting can leave a dot or blank at the new end, so those are dropped again.
        chopDotsAndBlanks(file);
    }
    // A name of nothing but dots, blanks or nothing gives an empty result rather than a bare
    // suffix.
    return file.isEmpty() ? QString() : file + ending;
}

QString bareFileName(const QString& path)
{
    QString name = path;
    // With no separator, lastIndexOf gives -1, so remove(0, 0) keeps the whole text.
    name.remove(0, name.lastIndexOf(QLatin1Char('/')) + 1);
    name.remove(0, name.lastIndexOf(QLatin1Char('\\')) + 1);
    return name;
}

} // namespace profilenames
