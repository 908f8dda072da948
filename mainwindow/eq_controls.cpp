// The sliders and the equalizer switch.
#include "app/eq.h"

#include "mainwindow/comboboxex.h"
#include "store/profilestore.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

void Eq::on_slider(int)
{
    // A burst of moves ends in one tick, 250 ms after the last.
    timer->stop();
    timer->start();
}

void Eq::update_controls(int state)
{
    const bool on = state == -1 ? ui.check_enable->isChecked() : state != 0;
    const bool usable = on && ui.combo_profile->count() > 2;
    const bool changeable = usable && !store::writesHeld(); // nothing is changed that cannot be stored
    for (int value = 0; value < 11; ++value)
        ui.slider(value)->setEnabled(changeable);
    ui.button_reset->setEnabled(changeable);
    ui.button_export->setEnabled(usable);
}

void Eq::set_enable_text(int state)
{
    ui.check_enable->setText(state != 0 ? tr("Equalizer enabled") : tr("Equalizer disabled"));
}

void Eq::on_enable(int state)
{
    update_controls(state);
    set_enable_text(state);
    store::storeEnabled(state);
    update_tray_tip();
    timer->stop();
    timer->start();
}
