// Export and import of profile files.
#include "app/eq.h"

#include "mainwindow/comboboxex.h"
#include "profiles/entrytexts.h"
#include "profiles/filedialogs.h"
#include "profiles/profilefile.h"
#include "profiles/profilenames.h"
#include "store/profilestore.h"

#include <QDateTime>

void Eq::on_export()
{
    run_pending_tick();
    QComboBoxEx* combo = ui.combo_profile;
    const int row = combo->currentIndex();
    const profilefile::Contents profile{combo->currentText(), combo->itemData(row, ProfileExeRole).toString(),
                                        combo->itemData(row, ProfileEqRole).toString()};
    const QString path =
        FileDialogs::getSaveFileName(this, tr("Set file for export"), profile.name, tr("eqp (*.eqp)"));
    if (path.isEmpty())
        return;
    profilefile::write(path, profile); // on failure an earlier file stays as it was; nothing is shown
}

void Eq::on_import()
{
    run_pending_tick();
    const QStringList paths =
        FileDialogs::getOpenFileNames(this, tr("Select files for import"), tr("eqp (*.eqp)"));
    if (paths.isEmpty())
        return;
    // Names are checked against the selector as it stood before this import.
    const QStringList taken = entryTexts(ui.combo_profile);
    for (const QString& path : paths) {
        const std::optional<profilefile::Contents> profile = profilefile::read(path);
        if (!profile)
            continue; // unreadable, or no profile file: skipped without a word
        store::importProfile(profilenames::uniqueName(profile->name, taken, QDateTime::currentDateTime()),
                             profile->exe, profile->eq);
    }
    fill_profiles(-1);
}
