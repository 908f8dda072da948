/*
 * Gives the settings dialog its behaviour on top of the hand-built form. It maps between the
 * language box's index and a language code, makes the autostart box's text name its state, and
 * shows a notice about the audio component. Choices reach lang and autostart only on save. done()
 * puts the widgets back from saved_language and saved_autostart whenever the dialog closes without
 * acceptance, and init_values seeds those two.
 */
#include "prefs/settings.h"

#include "engine_api.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

Settings::Settings(QWidget* parent) : ChromeDialog(parent)
{
    ui.setupUi(this);
    setHeading(ui.label_title);

    equipList(ui.combo_language);

    shape_dialog();
}

Settings::~Settings() = default;

void Settings::init_values(QString code, int autostart)
{
    // Index 0 is Russian and 1 English, the item order of the form; any code other than "rus"
    // selects English.
    ui.combo_language->setCurrentIndex(code == QLatin1String("rus") ? 0 : 1);
    ui.check_autostart->setCheckState(autostart != 0 ? Qt::Checked : Qt::Unchecked);
    on_autostart(autostart);
    saved_language = ui.combo_language->currentIndex();
    saved_autostart = ui.check_autostart->checkState();
}

void Settings::retranslate()
{
    ui.retranslateUi(this);
    on_autostart(ui.check_autostart->checkState());
    set_audio_texts();
}

void Settings::show_audio_component(int state, const QString& setupProgram)
{
    audio_state = state;
    audio_setup = setupProgram;
    const bool notice = state == kAudioComponentNotInstalled || state == kAudioComponentDeviceMissing;
    ui.label_audio->setVisible(notice);
    // The notice shows whenever the component is missing, but the setup button only when the
    // program is on disk.
    ui.button_audio_setup->setVisible(notice && QFile::exists(setupProgram));
    set_audio_texts();
}

void Settings::set_audio_texts()
{
    const bool repair = audio_state == kAudioComponentDeviceMissing;
    ui.label_audio->setText(repair ? tr("A playback device has lost the sound component.")
                                   : tr("The sound component is not installed."));
    ui.button_audio_setup->setText(repair ? tr("Repair...") : tr("Install..."));
}

// The setup asks for an administrator itself; the dialog stays open.
void Settings::on_audio_setup()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(audio_setup));
}

void Settings::on_save()
{
    lang = ui.combo_language->currentIndex() != 0 ? QStringLiteral("eng") : QStringLiteral("rus");
    autostart = ui.check_autostart->checkState() == Qt::Checked ? 1 : 0;
    saved_language = ui.combo_language->currentIndex();
    saved_autostart = ui.check_autostart->checkState();
    // 1 equals QDialog::Accepted, so done keeps the widgets as they now stand.
    done(1);
}

void Settings::done(int result)
{
    if (result != QDialog::Accepted) {
        ui.combo_language->setCurrentIndex(saved_language);
        ui.check_autostart->setCheckState(saved_autostart);
    }
    ChromeDialog::done(result);
}

void Settings::on_cancel()
{
    done(0);
}

void Settings::on_autostart(int ival)
{
    ui.check_autostart->setText(ival != 0 ? tr("Enabled") : tr("Disabled"));
}

// The language takes effect only when the dialog is saved.
void Settings::on_language(int) {}
