// Export and import of profile files.
#include "app/eq.h"

#include "mainwindow/comboboxex.h"
#include "profiles/action.h"
#include "profiles/entrytexts.h"
#include "profiles/filedialogs.h"
#include "profiles/profilefile.h"
#include "profiles/profileimport.h"
#include "profiles/profilenames.h"
#include "store/eqtext.h"
#include "store/profilestore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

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
    // The levels as the sliders show them, which is what importing the file gives back (a stored text
    // with more than eleven values, say, is kept in the database as the user left it).
    eqtext::Positions levels = eqtext::toPositions(combo->itemData(row, ProfileEqRole).toString());
    for (int& level : levels)
        level = qBound(0, level, eqtext::kTop);
    const profilefile::Contents profile{name.isNull() ? combo->currentText() : name,
                                        combo->itemData(row, ProfileExeRole).toString(),
                                        eqtext::fromPositions(levels)};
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
        QDir(profile_files_folder())
            .filePath(profilenames::fileNameFor(profile.name, QStringLiteral("eqp"),
                                                profilenames::fileNameRoom(profile_files_folder()))),
        tr("Profiles (*.eqp)") + QStringLiteral(";;") + tr("Equalizer preset (*.txt)"),
        QStringLiteral("eqp"));
    if (path.isEmpty())
        return;
    profile_folder = QFileInfo(path).absolutePath();
    // On failure an earlier file stays as it was; nothing is shown.
    if (QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0)
        profilefile::writeText(path, profileimport::presetText(profile.eq));
    else
        profilefile::write(path, profile);
}

void Eq::on_import()
{
    run_pending_tick();
    const QStringList paths = FileDialogs::getOpenFileNames(
        this, tr("Select files for import"), profile_files_folder(),
        QStringList{tr("Profiles (*.eqp)"), tr("Equalizer presets (*.txt *.cfg)"), tr("All files (*)")}.join(
            QStringLiteral(";;")));
    if (paths.isEmpty())
        return;
    profile_folder = QFileInfo(paths.first()).absolutePath();
    QStringList fitted, skipped;
    for (const profileimport::Outcome& outcome : import_files(paths)) {
        if (!outcome.imported())
            skipped << profileimport::shownFileName(outcome.file) + QStringLiteral(": ") + outcome.refusal;
        else if (!outcome.report.isEmpty())
            fitted << outcome.report;
    }
    if (!fitted.isEmpty() || !skipped.isEmpty()) {
        const QString title = skipped.isEmpty()  ? tr("Presets imported")
                              : fitted.isEmpty() ? tr("Files not imported")
                                                 : tr("Some files not imported");
        Action notice(this, title, (fitted + skipped).join(QLatin1Char('\n')), 0);
        notice.exec();
    }
}

QVector<profileimport::Outcome> Eq::import_files(const QStringList& paths)
{
    run_pending_tick();
    // Names are checked against the selector as it stood before this import.
    const QVector<profileimport::Outcome> outcomes =
        profileimport::importFiles(paths, entryTexts(ui.combo_profile), QDateTime::currentDateTime());
    fill_profiles(-1);
    return outcomes;
}
