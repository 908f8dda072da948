// The settings dialog: the version, the interface language and the start with the desktop. It is
// created once, when the main window first opens it, and only reports the user's choice; the main window
// stores it.
#pragma once

#include "prefs/settingsform.h"
#include "profiles/chromedialog.h"

#include <QString>

class Settings : public ChromeDialog
{
    Q_OBJECT
public:
    explicit Settings(QWidget* parent = nullptr);
    ~Settings() override;

    // Shows the start-up language ("rus" selects Russian, anything else English) and the engine's
    // autostart state. Later openings show the choice of the last save: a dialog closed without
    // saving (Cancel, the close button, Escape) puts the widgets back as they were saved.
    void init_values(QString code, int autostart);
    // Sets every text again in the current language; the autostart box keeps naming its state.
    void retranslate();
    // Where the system's audio component stands (an engine's kAudioComponent* answer; 0 when the engine
    // cannot tell) and the setup program that installs it. When the component is missing or a playback
    // device lost it, the dialog says so and, when that program is there, offers to run it.
    void show_audio_component(int state, const QString& setupProgram);

    // The choice of the last save: "rus" or "eng" (empty before the first), and 1 for autostart.
    QString lang;
    int autostart = 0;

    void done(int result) override;

public slots:
    void on_save();
    void on_cancel();
    void on_autostart(int ival);
    void on_language(int idx);
    void on_audio_setup();

private:
    Ui::SettingsDialog ui;
    // The widgets' state as last saved (or as init_values set it).
    int saved_language = 0;
    Qt::CheckState saved_autostart = Qt::Unchecked;
    int audio_state = 0;
    QString audio_setup;
    void set_audio_texts();
};
