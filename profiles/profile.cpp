/*
 * Handles what the profile dialog does. Both constructors build the form and style its two lists.
 * The editing constructor also fills in the name and, when an exe is given, selects the program
 * kind. The kind selector's index decides everything else: 0 is standard, 1 is a program file and
 * 2 is an output device, and index 2 is added only by offerOutputs. Every change to the name,
 * program field, kind or output runs on_name_change to decide whether Save is enabled. on_add
 * fills the public fields only after the caller's refuse checks pass.
 */
#include "profiles/profile.h"

#include "profiles/action.h"
#include "profiles/filedialogs.h"
#include "profiles/profilenames.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{

// Where an entry of the output list keeps the output's description, without the note on its absence.
constexpr int kDescriptionRole = Qt::UserRole + 1;

} // namespace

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
        // Selecting the program kind emits currentIndexChanged, so on_type also runs with index 1.
        ui.combo_type->setCurrentIndex(1);
        ui.text_software->show();
        ui.button_exe->show();
    } else {
        ui.text_software->hide();
        ui.button_exe->hide();
    }
    // Sets the name's colour and the Save button for the values filled in above.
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
    equipList(ui.combo_output);
    ui.text_profile->setFocus(Qt::OtherFocusReason);
}

void Profile::offerOutputs(const QVector<DeviceSwitch::Choice>& choices, const QString& bound)
{
    for (const DeviceSwitch::Choice& choice : choices) {
        const QString shown =
            choice.present ? choice.description : choice.description + ' ' + tr("(not connected)");
        // The output's id is the item's data, which findData and on_add read back.
        ui.combo_output->addItem(shown, choice.id);
        ui.combo_output->setItemData(ui.combo_output->count() - 1, choice.description, kDescriptionRole);
        // The shown text is kept as a tooltip as well.
        ui.combo_output->setItemData(ui.combo_output->count() - 1, shown, Qt::ToolTipRole);
    }
    // The count check keeps a second call from adding a second "Device" kind.
    if (ui.combo_type->count() < 3)
        ui.combo_type->addItem(QCoreApplication::translate("ProfileDialog", "Device"));
    if (!bound.isEmpty()) {
        // findData gives -1 when bound is not among the choices, which leaves no output selected,
        // so Save stays disabled until the user picks one.
        const int at = ui.combo_output->findData(bound);
        ui.combo_output->setCurrentIndex(at);
        // Switching to index 2 runs on_type, which shows the output list.
        ui.combo_type->setCurrentIndex(2);
    }
    on_name_change(QString());
}

void Profile::on_type(int idx)
{
    // The program field and the output list sit in the same place, so each kind shows at most one
    // of them.
    ui.text_software->setVisible(idx == 1);
    ui.button_exe->setVisible(idx == 1);
    ui.combo_output->setVisible(idx == 2);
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
    // A cancelled file dialog leaves the program field as it was.
    if (path.isEmpty())
        return;
    // A running program reports the name of its own file, not of a link to it: a profile is bound to
    // the file that the chosen link leads to.
    const QString target = QFileInfo(path).canonicalFilePath();
    const QString chosen = profilenames::bareFileName(path);
    // canonicalFilePath is empty for a path that does not exist, and then the chosen name is kept.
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
    // Without a refuseName check, every non-empty name is accepted.
    if (refuseName && refuseName(typed))
        return;
    const int kind = ui.combo_type->currentIndex();
    // With no output selected the data is empty, and the refuseOutput check is skipped.
    const QString chosen = kind == 2 ? ui.combo_output->currentData().toString() : QString();
    if (!chosen.isEmpty() && refuseOutput && refuseOutput(chosen))
        return;
    name = typed;
    // A program typed under kind 1 is dropped if the user then switches to another kind.
    exe = kind == 1 ? ui.text_software->text() : QString();
    output = chosen;
    outputName = kind == 2 ? ui.combo_output->currentData(kDescriptionRole).toString() : QString();
    done(QDialog::Accepted);
}

void Profile::on_cancel()
{
    done(QDialog::Rejected);
}

void Profile::on_return()
{
    // Enter saves only a complete form, so a half-filled form ignores it.
    if (ui.button_add->isEnabled())
        on_add();
}

void Profile::on_name_change(QString)
{
    const bool named = !ui.text_profile->text().trimmed().isEmpty(); // blanks alone are no name
    ui.text_profile->setStyleSheet(named ? QStringLiteral("color: black") : QStringLiteral("color: gray"));
    const int kind = ui.combo_type->currentIndex();
    // The program kind needs a non-empty program field, which is not trimmed. The device kind
    // needs an output selected, since index -1 means none.
    const bool complete = named && (kind == 0 || (kind == 1 && !ui.text_software->text().isEmpty()) ||
                                    (kind == 2 && ui.combo_output->currentIndex() >= 0));
    ui.button_add->setEnabled(complete);
}
