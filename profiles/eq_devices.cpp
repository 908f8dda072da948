// Profiles that follow the engine's output: the switch that applies them, made once the engine runs.
#include "app/eq.h"

#include "engine/outputwatch.h"
#include "mainwindow/comboboxex.h"
#include "profiles/deviceswitch.h"
#include "store/profilestore.h"

#include <QSignalBlocker>

void Eq::follow_outputs()
{
    OutputWatch* watch = OutputWatch::create(engine_lib, this);
    if (!watch)
        return; // an engine of an earlier age: no profile follows an output
    DeviceSwitch::Window window;
    window.applied = [this] { return current_index >= 2 ? current_id : -1; };
    window.apply = [this](int id) { return apply_profile_id(id); };
    device_switch = new DeviceSwitch(watch, std::move(window), this);
    // The first look waits for the event loop: this may run inside a tick that is handing a list over.
    QMetaObject::invokeMethod(device_switch, &DeviceSwitch::refresh, Qt::QueuedConnection);
}

bool Eq::apply_profile_id(int id)
{
    QComboBoxEx* combo = ui.combo_profile;
    const int row = combo->findData(id, ProfileIdRole);
    if (row < 2)
        return false;
    run_pending_tick(); // a move just made belongs to the profile applied until now
    {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(row);
    }
    on_profile(row);
    run_pending_tick(); // heard now, not a debounce later
    return true;
}

QString Eq::bound_output(int id) const
{
    for (const store::OutputBinding& binding : store::outputBindings())
        if (binding.id == id)
            return binding.output;
    return QString();
}

QString Eq::bound_output_name(int id) const
{
    for (const store::OutputBinding& binding : store::outputBindings())
        if (binding.id == id)
            return binding.outputName.isEmpty() ? binding.output : binding.outputName;
    return QString();
}
