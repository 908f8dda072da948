#include "prefs/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListView>

namespace
{

// The open language list looks like the open list of the profile kind.
constexpr char kLanguageListStyle[] =
    "QListView::item {padding: 4px;color: black; background-color: #cef7f3;}\n"
    "QListView::item:selected {background-color: #00fff0; padding: 6px;}\n";

} // namespace

Settings::Settings(QWidget* parent) : ChromeDialog(parent)
{
    ui.setupUi(this);
    setHeading(ui.label_title);

    auto* list = new QListView(ui.combo_language);
    list->setStyleSheet(QString::fromLatin1(kLanguageListStyle));
    ui.combo_language->setView(list);

    shape_dialog();
}

Settings::~Settings() = default;

void Settings::init_values(QString code, int autostart)
{
    ui.combo_language->setCurrentIndex(code == QLatin1String("rus") ? 0 : 1);
    ui.check_autostart->setCheckState(autostart != 0 ? Qt::Checked : Qt::Unchecked);
    on_autostart(autostart);
}

void Settings::retranslate()
{
    ui.retranslateUi(this);
    on_autostart(ui.check_autostart->checkState());
}

void Settings::on_save()
{
    lang = ui.combo_language->currentIndex() != 0 ? QStringLiteral("eng") : QStringLiteral("rus");
    autostart = ui.check_autostart->checkState() == Qt::Checked ? 1 : 0;
    done(1);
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
