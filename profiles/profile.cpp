#include "profiles/profile.h"

#include "profiles/filedialogs.h"
#include "profiles/profilenames.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Profile::Profile(QWidget* parent) : ChromeDialog(parent)
{
    build();
    ui.text_software->hide();
    ui.button_exe->hide();
    equipTypeList();
    shape_dialog();
}

Profile::Profile(QString name, QString exe, QWidget* parent) : ChromeDialog(parent)
{
    build();
    setWindowTitle(tr("Edit profile"));
    ui.label_title->setText(tr("Edit profile"));
    equipTypeList();
    ui.text_profile->setText(name);
    if (!exe.isEmpty()) {
        ui.text_software->setText(exe);
        ui.combo_type->setCurrentIndex(1);
        ui.text_software->show();
        ui.button_exe->show();
    } else {
        ui.text_software->hide();
        ui.button_exe->hide();
    }
    on_name_change(QString());
    shape_dialog();
}

Profile::~Profile() = default;

void Profile::build()
{
    ui.setupUi(this);
    setHeading(ui.label_title);
}

void Profile::equipTypeList()
{
    equipList(ui.combo_type);
    ui.text_profile->setFocus(Qt::OtherFocusReason);
}

void Profile::on_type(int idx)
{
    ui.text_software->setVisible(idx != 0);
    ui.button_exe->setVisible(idx != 0);
    on_name_change(QString());
}

void Profile::on_exe()
{
#ifdef Q_OS_WIN
    const QString filter = tr("exe (*.exe)");
#else
    // Programs here carry no extension of their own.
    const QString filter = tr("All files (*)");
#endif
    const QString path = FileDialogs::getOpenFileName(this, tr("Select software"), filter);
    if (path.isEmpty())
        return;
    ui.text_software->setText(profilenames::bareFileName(path));
}

void Profile::on_add()
{
    name = ui.text_profile->text();
    exe = ui.combo_type->currentIndex() == 0 ? QString() : ui.text_software->text();
    done(QDialog::Accepted);
}

void Profile::on_cancel()
{
    done(QDialog::Rejected);
}

void Profile::on_return()
{
    if (ui.button_add->isEnabled())
        on_add();
}

void Profile::on_name_change(QString)
{
    const bool named = !ui.text_profile->text().isEmpty();
    ui.text_profile->setStyleSheet(named ? QStringLiteral("color: black") : QStringLiteral("color: gray"));
    const bool complete =
        named && (ui.combo_type->currentIndex() == 0 || !ui.text_software->text().isEmpty());
    ui.button_add->setEnabled(complete);
}
