// The settings dialog's results and the interface language.
#include "app/eq.h"

#include "prefs/settings.h"

#include <QCheckBox>
#include <QCoreApplication>

void Eq::on_settings() {}

void Eq::load_language(QString code)
{
    if (!translator.isEmpty())
        QCoreApplication::removeTranslator(&translator);
    if (translator.load(QStringLiteral("eq_") + code, app_dir + QStringLiteral("/lang")))
        QCoreApplication::installTranslator(&translator);
    ui.retranslateUi(this);
    set_enable_text(ui.check_enable->checkState());
    if (settings_dialog)
        settings_dialog->retranslate();
    fill_profiles(-1);
}
