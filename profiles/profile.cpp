#include "profiles/profile.h"

#include "profiles/action.h"
#include "profiles/filedialogs.h"
#include "profiles/profilenames.h"

#include <QComboBox>
#include <QFileInfo>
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
    // Only typing stops at 100 characters: a longer stored name or file name is kept whole.
    ui.text_profile->setMaxLength(qMax(ui.text_profile->maxLength(), name.size()));
    ui.text_software->setMaxLength(qMax(ui.text_software->maxLength(), exe.size()));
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
    const QString path =
        FileDialogs::getOpenFileName(this, tr("Select software"), FileDialogs::programsFolder(), filter);
    if (path.isEmpty())
        return;
    // A running program reports the name of its own file, not of a link to it: a profile is bound to
    // the file that the chosen link leads to.
    const QString target = QFileInfo(path).canonicalFilePath();
    const QString chosen = profilenames::bareFileName(path);
    const QString stored = target.isEmpty() ? chosen : profilenames::bareFileName(target);
    ui.text_software->setText(stored);
    if (stored != chosen) {
        Action notice(this, tr("Program file"),
                      tr("\"%1\" is a link to \"%2\". The profile applies to \"%2\".").arg(chosen, stored),
                      0);
        notice.exec();
    }
}

void Profile::on_add()
{
    const QString typed = ui.text_profile->text().trimmed();
    if (refuseName && refuseName(typed))
        return;
    name = typed;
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
    const bool named = !ui.text_profile->text().trimmed().isEmpty(); // blanks alone are no name
    ui.text_profile->setStyleSheet(named ? QStringLiteral("color: black") : QStringLiteral("color: gray"));
    const bool complete =
        named && (ui.combo_type->currentIndex() == 0 || !ui.text_software->text().isEmpty());
    ui.button_add->setEnabled(complete);
}
