/*
 * Builds the profile dialog's widgets at fixed positions on a 543×270 dialog, styles them, and
 * connects their signals to Profile's slots; retranslateUi then sets their texts. The kind
 * selector starts with two empty items that retranslateUi names. Profile::offerOutputs adds its
 * third item, which retranslateUi names only when it exists. The program field and the output list
 * share the place to the right of the kind selector, and Profile::on_type shows one of them at a
 * time.
 */
#include "profiles/profileform.h"

#include "mainwindow/formwidgets.h"
#include "mainwindow/stylesheets.h"
#include "profiles/profile.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Ui
{
namespace
{

// The profile dialog's labels and line edits; the combo box and buttons look as elsewhere.
constexpr char kStyleSheet[] =
    "QLabel {padding: 2px;background-color: rgba(0,0,0,0);color: white;font: bold 11pt;}\n"
    "QLineEdit {padding: 2px;background-color: rgba(171,183,182,240);font:  16px;color: black;"
    "border-radius: 5px;border: 1px solid #CCCCCC;selection-background-color: #00aea4;selection-color: "
    "white;}\n";

// Both line edits come from here: a 100-character typing limit, no frame and centred text.
QLineEdit* makeLineEdit(Profile* dialog, const char* name, const QRect& geometry)
{
    auto* edit = placeWidget<QLineEdit>(dialog, name, geometry);
    edit->setMaxLength(100);
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignCenter);
    edit->setClearButtonEnabled(false);
    return edit;
}

} // namespace

void ProfileDialog::setupUi(Profile* dialog)
{
    // An object name the caller has already set is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ProfileDialog"));
    dialog->resize(543, 270);
    QFont font;
    font.setPointSize(10);
    font.setBold(false);
    font.setWeight(QFont::Normal);
    dialog->setFont(font);
    // Joins the local rules with the shared combo box and button rules; later setStyleSheet calls
    // on single widgets add to these.
    dialog->setStyleSheet(QString::fromLatin1(kStyleSheet) + QString::fromLatin1(stylesheets::kCombo) +
                          QString::fromLatin1(stylesheets::kDialogButtons));

    label_title = placeWidget<QLabel>(dialog, "label_title", QRect(40, 10, 460, 50));
    label_title->setTextFormat(Qt::PlainText);
    label_title->setScaledContents(false);
    label_title->setAlignment(Qt::AlignCenter);

    text_profile = makeLineEdit(dialog, "text_profile", QRect(30, 70, 480, 40));
    // Gray is the colour for an empty name; on_name_change switches it to black once a name is
    // typed.
    text_profile->setStyleSheet(QStringLiteral("color: gray;\n"));

    combo_type = placeWidget<QComboBox>(dialog, "combo_type", QRect(30, 130, 160, 40));
    // Item 0 becomes the standard kind and item 1 the program kind. Profile relies on these
    // indexes.
    combo_type->addItem(QString());
    combo_type->addItem(QString());
    combo_type->setLayoutDirection(Qt::LeftToRight);
    combo_type->setAutoFillBackground(false);
    combo_type->setEditable(false);

    text_software = makeLineEdit(dialog, "text_software", QRect(200, 130, 270, 40));

    button_exe = flatButton(dialog, "button_exe", QRect(480, 140, 30, 30));
    button_exe->setStyleSheet(QStringLiteral("background: transparent;"));
    // Starts at the same point as the program field and ends at x 510, as the browse button does.
    // It covers both and stays hidden until on_type selects kind 2.
    combo_output = placeWidget<QComboBox>(dialog, "combo_output", QRect(200, 130, 310, 40));
    combo_output->setEditable(false);
    combo_output->hide();
    button_add = flatButton(dialog, "button_add", QRect(140, 200, 120, 40));
    // Save stays disabled until on_name_change finds the form complete.
    button_add->setEnabled(false);
    button_cancel = flatButton(dialog, "button_cancel", QRect(270, 200, 120, 40));
    button_close = closeCross(dialog, QRect(515, 5, 20, 20));

    retranslateUi(dialog);

    QObject::connect(text_profile, &QLineEdit::textChanged, dialog, &Profile::on_name_change);
    // The buttons act on pressed, which fires when the mouse goes down, not on release.
    QObject::connect(button_add, &QPushButton::pressed, dialog, &Profile::on_add);
    QObject::connect(button_cancel, &QPushButton::pressed, dialog, &Profile::on_cancel);
    QObject::connect(button_exe, &QPushButton::pressed, dialog, &Profile::on_exe);
    QObject::connect(combo_type, QOverload<int>::of(&QComboBox::currentIndexChanged), dialog,
                     &Profile::on_type);
    // Edits to the program field also run on_name_change, because for kind 1 the Save button
    // depends on that field.
    QObject::connect(text_software, &QLineEdit::textChanged, dialog, &Profile::on_name_change);
    QObject::connect(button_close, &QPushButton::pressed, dialog, &Profile::on_cancel);
    // The lambda drops the signal's int index, since on_name_change takes a QString.
    QObject::connect(combo_output, QOverload<int>::of(&QComboBox::currentIndexChanged), dialog,
                     [dialog] { dialog->on_name_change(QString()); });
    // Pressing Return in either field goes through on_return, which saves only while Save is
    // enabled.
    QObject::connect(text_profile, &QLineEdit::returnPressed, dialog, &Profile::on_return);
    QObject::connect(text_software, &QLineEdit::returnPressed, dialog, &Profile::on_return);
}

void ProfileDialog::retranslateUi(Profile* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("ProfileDialog", "Create profile"));
    label_title->setText(QCoreApplication::translate("ProfileDialog", "Create profile"));
    text_profile->setPlaceholderText(QCoreApplication::translate("ProfileDialog", "Profile name"));
    combo_type->setItemText(0, QCoreApplication::translate("ProfileDialog", "Standard"));
    combo_type->setItemText(1, QCoreApplication::translate("ProfileDialog", "Software"));
    // The count check skips the "Device" text when offerOutputs has not added that kind.
    if (combo_type->count() > 2) // offered where the engine reports the outputs
        combo_type->setItemText(2, QCoreApplication::translate("ProfileDialog", "Device"));
#if QT_CONFIG(tooltip)
    text_software->setToolTip(QCoreApplication::translate(
        "ProfileDialog", "<html><head/><body><p>Enter profile name</p></body></html>"));
#endif
    button_exe->setText(QCoreApplication::translate("ProfileDialog", "..."));
    button_add->setText(QCoreApplication::translate("ProfileDialog", "Save"));
    button_cancel->setText(QCoreApplication::translate("ProfileDialog", "Cancel"));
    button_close->setText(QString());
}

} // namespace Ui
