#include "profiles/profileimport.h"

#include "profiles/profilefile.h"
#include "profiles/profilenames.h"
#include "store/profilestore.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace profileimport
{
namespace
{

// The reasons are the window's texts, translated in its context.
QString why(profilefile::Fault fault)
{
    switch (fault) {
    case profilefile::Fault::TooLarge:
        return QCoreApplication::translate("Eq", "too large");
    case profilefile::Fault::Unreadable:
        return QCoreApplication::translate("Eq", "unreadable");
    case profilefile::Fault::BadLevels:
        return QCoreApplication::translate("Eq", "its levels are not eleven numbers from 0 to 24");
    default:
        return QCoreApplication::translate("Eq", "not a profile file");
    }
}

} // namespace

QVector<Outcome> importFiles(const QStringList& files, const QStringList& taken, const QDateTime& now)
{
    QVector<Outcome> outcomes;
    QStringList names = taken;
    for (const QString& file : files) {
        profilefile::Fault fault = profilefile::Fault::None;
        const std::optional<profilefile::Contents> profile = profilefile::read(file, &fault);
        if (!profile) {
            outcomes.append({file, QString(), why(fault)});
            continue;
        }
        // As in the profile dialog: blanks around a name go, and blanks alone are no name.
        const QString trimmed = profile->name.trimmed();
        if (trimmed.isEmpty()) {
            outcomes.append({file, QString(), QCoreApplication::translate("Eq", "no profile name")});
            continue;
        }
        // Names this import has stored count as taken too.
        const QString name = profilenames::uniqueName(trimmed, names, now);
        if (store::importProfile(name, profile->exe, profile->eq)) {
            outcomes.append({file, name, QString()});
            names << name;
        } else
            outcomes.append({file, QString(), QCoreApplication::translate("Eq", "cannot be stored")});
    }
    return outcomes;
}

QString shownFileName(const QString& path)
{
    constexpr int kShown = 40;
    const QString name = QFileInfo(path).fileName();
    if (name.size() <= kShown)
        return name;
    return name.left(kShown / 2) + QChar(0x2026) + name.right(kShown / 2);
}

} // namespace profileimport
