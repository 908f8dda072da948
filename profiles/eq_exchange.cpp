// Export and import of profile files.
#include "app/eq.h"

#include "mainwindow/comboboxex.h"
#include "profiles/action.h"
#include "profiles/entrytexts.h"
#include "profiles/filedialogs.h"
#include "profiles/profilefile.h"
#include "profiles/profilenames.h"
#include "store/profilestore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace
{

// A file's name as the import notice shows it: long names keep their start and their end.
QString shownFileName(const QString& path)
{
    constexpr int kShown = 40;
    const QString name = QFileInfo(path).fileName();
    if (name.size() <= kShown)
        return name;
    return name.left(kShown / 2) + QChar(0x2026) + name.right(kShown / 2);
}

} // namespace

QString Eq::profile_files_folder() const
{
    return profile_folder.isEmpty() ? QDir::homePath() : profile_folder;
}

void Eq::on_export()
{
    run_pending_tick();
    QComboBoxEx* combo = ui.combo_profile;
    const int row = combo->currentIndex();
    // The whole name: the selector may show a long one cut.
    const QString name = store::profileName(combo->itemData(row, ProfileIdRole).toInt());
    const profilefile::Contents profile{name.isNull() ? combo->currentText() : name,
                                        combo->itemData(row, ProfileExeRole).toString(),
                                        combo->itemData(row, ProfileEqRole).toString()};
    // A file is written only when importing it gives back the same profile.
    const profilefile::Unwritable unwritable = profilefile::checkWritable(profile);
    if (unwritable != profilefile::Unwritable::None) {
        const QString why = unwritable == profilefile::Unwritable::LineBreak
                                ? tr("Its name, application or levels hold a line break.")
                            : unwritable == profilefile::Unwritable::Control
                                ? tr("Its name, application or levels hold a control character.")
                            : unwritable == profilefile::Unwritable::LeadingMark
                                ? tr("Its name starts with a byte-order mark (U+FEFF).")
                                : tr("It is larger than a profile file may be (64 KiB).");
        Action notice(this, tr("Profile not exported"), why, 0);
        notice.exec();
        return;
    }
    const QString path = FileDialogs::getSaveFileName(
        this, tr("Set file for export"),
        QDir(profile_files_folder()).filePath(profilenames::fileNameFor(profile.name)), tr("eqp (*.eqp)"),
        QStringLiteral("eqp"));
    if (path.isEmpty())
        return;
    profile_folder = QFileInfo(path).absolutePath();
    profilefile::write(path, profile); // on failure an earlier file stays as it was; nothing is shown
}

void Eq::on_import()
{
    run_pending_tick();
    const QStringList paths = FileDialogs::getOpenFileNames(this, tr("Select files for import"),
                                                            profile_files_folder(), tr("eqp (*.eqp)"));
    if (paths.isEmpty())
        return;
    profile_folder = QFileInfo(paths.first()).absolutePath();
    // Names are checked against the selector as it stood before this import.
    const QStringList taken = entryTexts(ui.combo_profile);
    QStringList skipped;
    for (const QString& path : paths) {
        profilefile::Fault fault = profilefile::Fault::None;
        const std::optional<profilefile::Contents> profile = profilefile::read(path, &fault);
        if (!profile) {
            const QString why = fault == profilefile::Fault::TooLarge     ? tr("too large")
                                : fault == profilefile::Fault::Unreadable ? tr("unreadable")
                                                                          : tr("not a profile file");
            skipped << shownFileName(path) + QStringLiteral(": ") + why;
            continue;
        }
        store::importProfile(
            profilenames::uniqueName(profile->name.trimmed(), taken, QDateTime::currentDateTime()),
            profile->exe, profile->eq);
    }
    fill_profiles(-1);
    if (!skipped.isEmpty()) {
        Action notice(this, tr("Files not imported"), skipped.join(QLatin1Char('\n')), 0);
        notice.exec();
    }
}
