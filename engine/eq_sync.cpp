// The debounce tick: store the applied profile's levels and hand the engine every profile.
#include "app/eq.h"

#include "engine/recordlist.h"
#include "mainwindow/comboboxex.h"
#include "store/eqtext.h"
#include "store/profilestore.h"

#include <QCheckBox>
#include <QSlider>
#include <QTimer>

void Eq::on_timeout()
{
    // The levels go to the profile applied, found by its id: while a dialog is open the selector's
    // current row may be another profile. They are stored whether the equalizer is on or off; only
    // what the engine gets depends on the switch.
    QComboBoxEx* combo = ui.combo_profile;
    int row = current_index;
    if (row < 2 || combo->itemData(row, ProfileIdRole) != QVariant(current_id))
        row = combo->findData(current_id, ProfileIdRole);
    if (row < 2) {
        sync_engine(true); // nothing applied: the sound stays untouched
        return;
    }
    eqtext::Positions positions;
    for (int value = 0; value < eqtext::kValues; ++value)
        positions[value] = ui.slider(value)->value();
    const QString eq = eqtext::fromPositions(positions);
    // A stored text the sliders show as they are (one with values beyond the eleventh, say) is kept
    // as the user left it.
    if (!eqtext::sameLevels(combo->itemData(row, ProfileEqRole).toString(), eq)) {
        combo->setItemData(row, eq, ProfileEqRole);
        store::storeLevels(current_id, eq);
    }
    sync_engine(!ui.check_enable->isChecked());
}

void Eq::run_pending_tick()
{
    if (!timer->isActive())
        return;
    timer->stop();
    on_timeout();
}

void Eq::sync_engine(bool flat)
{
    start_engine_once(); // the engine gets its first list only after its start
    ProfileRecord* list = flat ? records::flat() : records::build(store::profilesForEngine());
    if (update_eq)
        update_eq(list);
    records::free(profile_records); // the engine has taken its own copy
    profile_records = list;
}
