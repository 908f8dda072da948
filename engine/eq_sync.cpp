// The debounce tick: store the applied profile's levels and hand the engine every profile.
#include "app/eq.h"

#include "engine/recordlist.h"
#include "mainwindow/comboboxex.h"
#include "store/eqtext.h"
#include "store/profilestore.h"

#include <QCheckBox>
#include <QSlider>

void Eq::on_timeout()
{
    const int row = ui.combo_profile->currentIndex();
    if (row < 2 || !ui.check_enable->isChecked()) {
        sync_engine(true); // nothing applied, or the equalizer is off: the sound stays untouched
        return;
    }
    const int id = ui.combo_profile->itemData(row, ProfileIdRole).toInt();
    eqtext::Positions positions;
    for (int value = 0; value < eqtext::kValues; ++value)
        positions[value] = ui.slider(value)->value();
    const QString eq = eqtext::fromPositions(positions);
    ui.combo_profile->setItemData(row, eq, ProfileEqRole);
    store::storeLevels(id, eq);
    sync_engine(false);
}

void Eq::sync_engine(bool flat)
{
    ProfileRecord* list = flat ? records::flat() : records::build(store::profilesForEngine());
    if (update_eq)
        update_eq(list);
    records::free(profile_records); // the engine has taken its own copy
    profile_records = list;
}
