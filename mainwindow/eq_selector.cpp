// Filling the profile selector and dispatching a press in its open list.
#include "app/eq.h"

#include "mainwindow/comboboxex.h"
#include "store/profilestore.h"

#include <QSignalBlocker>

void Eq::fill_profiles(int select_id)
{
    QComboBoxEx* combo = ui.combo_profile;
    combo->setToolTip(QString());
    int chosen = -1;
    {
        const QSignalBlocker blocker(combo);
        combo->clear();
        combo->addItem(QIcon(QStringLiteral(":bg/img/add.png")), tr("Add profile"));
        combo->insertSeparator(1);

        const QIcon picture(QStringLiteral(":bg/img/moddel.png"));
        const QVector<store::ProfileRow> rows = store::profilesByName();
        for (const store::ProfileRow& row : rows) {
            const bool match = select_id == -1 ? row.type == 1 : row.id == select_id;
            const int i = combo->count();
            if (match)
                chosen = i;
            combo->addItem(picture, row.name);
            combo->setItemData(i, row.id, ProfileIdRole);
            combo->setItemData(i, row.exe, ProfileExeRole);
            combo->setItemData(i, row.eq, ProfileEqRole);
            combo->setItemData(i, match ? 1 : 0, ProfileActiveRole);
        }
        if (chosen < 0)
            chosen = combo->count() > 2 ? 2 : 0;
        combo->setCurrentIndex(chosen);
    }
    update_controls(-1);
    on_profile(chosen);
}

void Eq::restore_selection()
{
    const QSignalBlocker blocker(ui.combo_profile);
    ui.combo_profile->setCurrentIndex(current_index);
}

void Eq::on_choose_profile(int index)
{
    QComboView* view = ui.combo_profile->list();
    const int code = view->takeClickCode();
    run_pending_tick(); // a move just made belongs to the profile applied until now
    // A press acts once, and only on the row it landed on. An activation that no press on that row
    // preceded (the wheel over the closed selector, the keyboard in the open list, a press on the
    // closed selector released over a row) applies the row it lands on; "Add profile" and the
    // separator then change nothing.
    if (code == clickcode::kNone || (code & clickcode::kRowMask) != index) {
        if (index < 2)
            restore_selection();
        else
            on_profile(index);
        return;
    }
    const int row = code & clickcode::kRowMask;
    if (row == 0 || row == 1) {
        restore_selection();
        on_add();
    } else if (code & clickcode::kGearZone) {
        on_edit(row);
    } else if (code & clickcode::kBinZone) {
        on_del();
    } else {
        on_profile(row);
    }
}
