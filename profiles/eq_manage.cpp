// Creating, editing, deleting and resetting profiles.
#include "app/eq.h"

#include "mainwindow/comboboxex.h"
#include "profiles/action.h"
#include "profiles/entrytexts.h"
#include "profiles/profile.h"
#include "profiles/profilenames.h"
#include "store/eqtext.h"
#include "store/profilestore.h"

namespace
{

// A question (two_buttons 1) or a notice (0) over the main window; 1 only for "Yes".
int ask(QWidget* parent, const QString& title, const QString& text, int two_buttons)
{
    Action action(parent, title, text, two_buttons);
    return action.exec();
}

// Whether a profile other than the one with id follows output.
bool outputTaken(const QString& output, int id)
{
    for (const store::OutputBinding& binding : store::outputBindings())
        if (binding.output == output && binding.id != id)
            return true;
    return false;
}

} // namespace

void Eq::on_add()
{
    run_pending_tick();
    Profile dialog(this);
    // A name that is taken is refused in the dialog, which keeps what was typed for another try.
    const QStringList taken = entryTexts(ui.combo_profile);
    dialog.refuseName = [this, &dialog, &taken](const QString& name) {
        if (profilenames::findName(taken, name) < 0)
            return false;
        ask(&dialog, tr("Ignore add operation"), tr("Profile name exists!"), 0);
        return true;
    };
    if (device_switch) {
        dialog.offerOutputs(device_switch->choices());
        // An output is followed by one profile: a second one is refused like a name that is taken.
        dialog.refuseOutput = [this, &dialog](const QString& output) {
            if (!outputTaken(output, -1))
                return false;
            ask(&dialog, tr("Ignore add operation"), tr("Profile for this device exists!"), 0);
            return true;
        };
    }
    blur.setBlurRadius(5);
    const int result = dialog.exec();
    blur.setBlurRadius(0);
    if (result != QDialog::Accepted || dialog.name.isEmpty()) {
        restore_selection();
        return;
    }
    const int id = store::addProfile(dialog.name, dialog.exe);
    if (id >= 0 && !dialog.output.isEmpty())
        store::bindOutput(id, dialog.output, dialog.outputName);
    fill_profiles(id);
}

void Eq::on_edit(int idx)
{
    run_pending_tick();
    QComboBoxEx* combo = ui.combo_profile;
    const int row = qMax(idx, combo->currentIndex());
    if (row < 2)
        return;
    const int id = combo->itemData(row, ProfileIdRole).toInt();
    Profile dialog(combo->itemText(row), combo->itemData(row, ProfileExeRole).toString(), this);
    const QString bound = device_switch ? bound_output(id) : QString();
    if (device_switch) {
        dialog.offerOutputs(device_switch->choices(), bound);
        dialog.refuseOutput = [this, &dialog, id](const QString& output) {
            if (!outputTaken(output, id))
                return false;
            ask(&dialog, tr("Ignore edit operation"), tr("Profile for this device exists!"), 0);
            return true;
        };
    }
    blur.setBlurRadius(5);
    const int result = dialog.exec();
    blur.setBlurRadius(0);

    if (result == QDialog::Accepted && !dialog.name.isEmpty()) {
        // Keeping its own name is no clash, also when imports left other profiles of that name: the
        // name clashes only when no entry of that name is the edited profile.
        const QStringList texts = entryTexts(combo);
        bool taken = false;
        bool own = false;
        for (int i = 0; i < texts.size(); ++i) {
            if (texts[i] != dialog.name)
                continue;
            taken = true;
            own = own || combo->itemData(i, ProfileIdRole).toInt() == id;
        }
        if (taken && !own) {
            ask(this, tr("Ignore edit operation"), tr("Profile name exists!"), 0);
        } else {
            // What the user left as it was stays as stored (a long name is shown cut).
            if (dialog.name != combo->itemText(row))
                store::renameProfile(id, dialog.name);
            if (dialog.exe != combo->itemData(row, ProfileExeRole).toString())
                store::setProfileExe(id, dialog.exe);
            // Without the engine's outputs the dialog offered no device: the binding stays as it was.
            if (device_switch && dialog.output != bound)
                store::bindOutput(id, dialog.output, dialog.outputName);
            fill_profiles(current_id);
        }
    }
    restore_selection();
}

void Eq::on_del()
{
    run_pending_tick();
    QComboBoxEx* combo = ui.combo_profile;
    const int row = combo->currentIndex();
    if (row < 2)
        return;
    const int id = combo->itemData(row, ProfileIdRole).toInt();
    const int count = combo->count();
    const QString name = combo->itemText(row);
    if (ask(this, tr("Confirm action!"), tr("Delete profile \"%1\"?").arg(name), 1) != 1) {
        restore_selection();
        return;
    }
    store::deleteProfile(id);

    int select_id = current_id;
    if (id == current_id) {
        // The current profile went: show a neighbour from the list as it stood, or nothing.
        current_index = 0;
        if (count <= 3) {
            select_id = -1;
        } else {
            select_id = combo->itemData(row == 2 ? 3 : row - 1, ProfileIdRole).toInt();
            current_id = select_id;
        }
    }
    fill_profiles(select_id);
}

void Eq::on_reset()
{
    run_pending_tick();
    QComboBoxEx* combo = ui.combo_profile;
    const int row = combo->currentIndex();
    if (row < 0)
        return;
    const int id = combo->itemData(row, ProfileIdRole).toInt();
    if (ask(this, tr("Confirm action!"), tr("Reset profile?"), 1) != 1)
        return;
    store::resetProfile(id);
    combo->setItemData(row, QString::fromLatin1(eqtext::kFlat), ProfileEqRole);
    on_profile(row);
}
