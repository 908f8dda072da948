// The settings dialog's results and the interface language.
#include "app/eq.h"

#include "app/appdir.h"
#include "mainwindow/tray.h"
#include "prefs/settings.h"
#include "store/profilestore.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>

namespace
{

// What the desktop runs to start the program hidden in the tray: the quoted program path in the
// platform's own separators, then the start-minimised argument.
QByteArray autostartCommandLine()
{
    const QString path = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    return (QLatin1Char('"') + path + QLatin1Char('"') + QStringLiteral(" /min")).toUtf8();
}

} // namespace

Settings* Eq::settings()
{
    if (!settings_dialog) {
        load_engine_once(); // the autostart state comes from the engine
        settings_dialog = new Settings(this);
        settings_dialog->init_values(start_language, autostart_state);
    }
    return settings_dialog;
}

void Eq::on_settings()
{
    run_pending_tick();
    const QByteArray commandLine = autostartCommandLine();

    // Asked at every opening: the user may have run the audio setup, or a driver update undone it.
    settings()->show_audio_component(audio_component_state ? audio_component_state()
                                                           : kAudioComponentNotApplicable,
                                     app_dir + QStringLiteral("/kvorsound-audio-setup.exe"));
    blur.setBlurRadius(5);
    const int result = settings()->exec();
    blur.setBlurRadius(0);
    if (result != QDialog::Accepted)
        return;

    store::storeLanguage(settings_dialog->lang);
    if (set_run)
        set_run(settings_dialog->autostart ? commandLine.constData() : nullptr);
    load_language(settings_dialog->lang);
}

void Eq::load_language(QString code)
{
    // One translator, reused: a failed load leaves none installed and the English source texts show.
    if (!translator.isEmpty())
        QCoreApplication::removeTranslator(&translator);
    const QString folder = translationsFolderOf(app_dir);
    if (translator.load(QStringLiteral("eq_") + code, folder)) {
        QCoreApplication::installTranslator(&translator);
        qDebug("translation eq_%s loaded from %s", qPrintable(code), qPrintable(folder));
    }
    qt_texts.load(code, folder);
    ui.retranslateUi(this);
    set_enable_text(ui.check_enable->checkState());
    if (settings_dialog)
        settings_dialog->retranslate();
    if (tray)
        tray->retranslate();
    fill_profiles(-1);
}
