// Applying a profile: marking it in the database and loading its levels into the sliders.
#include "app/eq.h"

#include "mainwindow/comboboxex.h"
#include "store/eqtext.h"
#include "store/profilestore.h"

#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

void Eq::activate_profile(int index)
{
    store::activateProfile(ui.combo_profile->itemData(index, ProfileIdRole).toInt());
}

// Rows 0 and 1 are "Add profile" and the separator, so only rows from 2 up are profiles.
void Eq::on_profile(int idx)
{
    QComboBoxEx* combo = ui.combo_profile;
    int row = combo->currentIndex();
    // Only an idx past the shown row is selected, silently. For example, shown row 3 and idx 5
    // give row 5, while idx -1 keeps row 3.
    if (idx > row) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(idx);
        row = idx;
    }
    // When "Add profile" or the separator is shown, the profile applied before stays. If there is
    // none, the sliders go neutral.
    if (row < 2)
        row = current_index;
    if (row < 2) {
        for (int value = 0; value < eqtext::kValues; ++value)
            ui.slider(value)->setValue(eqtext::kNeutral);
        update_tray_tip();
        return;
    }

    // The old row loses its active mark before the new row gets it, so only one row is marked.
    combo->setItemData(current_index, 0, ProfileActiveRole);
    combo->setItemData(row, 1, ProfileActiveRole);
    current_index = row;
    activate_profile(row);
    update_tray_tip();

    const QString eq = combo->itemData(row, ProfileEqRole).toString();
    const QString exe = combo->itemData(row, ProfileExeRole).toString();
    current_id = combo->itemData(row, ProfileIdRole).toInt();

    // An application takes precedence over a device: the device name is looked up only when the
    // profile has no application.
    const QString device = exe.isEmpty() ? bound_output_name(current_id) : QString();
    combo->setToolTip(!exe.isEmpty()      ? tr("Profile for application") + QStringLiteral(" '") + exe + '\''
                      : !device.isEmpty() ? tr("Profile for device") + QStringLiteral(" '") + device + '\''
                                          : tr("Standard profile"));

    const eqtext::Positions positions = eqtext::toPositions(eq);
    for (int value = 0; value < eqtext::kValues; ++value)
        ui.slider(value)->setValue(positions[value]);

    // The restart lets the debounced tick run one full interval after the sliders were loaded.
    timer->stop();
    timer->start();
}
