/*
 * Builds the settings dialog's widgets by hand at fixed pixel positions in a 543 by 280 window and
 * sets their texts, in the manner of a generated form. setupUi places every widget and composes
 * the dialog's sheet from the shared heading part, its own label rules and the shared button part.
 * It then calls retranslateUi and connects the buttons' pressed signals and the boxes' change
 * signals to the Settings slots. retranslateUi runs again on each language change. It resets the
 * autostart text to "Disabled", which Settings::retranslate then corrects from the box's state.
 */
#include "prefs/settingsform.h"

#include "app/version.h"
#include "mainwindow/formwidgets.h"
#include "mainwindow/stylesheets.h"
#include "prefs/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace Ui
{
namespace
{

// The captions and values; the heading and buttons look as in the other dialogs.
constexpr char kDialogStyle[] =
    "QLabel {padding: 2px;background-color: rgba(0,0,0,0);color: white;font: bold 16px;}\n"
    "QLabel#label_id1, QLabel#label_id2, QLabel#label_id3, QLabel#label_val1 "
    "{padding: 2px;background-color: rgba(0,0,0,0);color: black;font: 15px;}\n"
    "QLabel#label_audio {padding: 0px;background-color: rgba(0,0,0,0);color: #a00000;font: 12px;}\n"
    "QPlainTextEdit {background-color: rgba(32,43,44,240);font:  12px;color: white;"
    "border: 1px solid #505050;border-radius: 5px;}\n";

// A caption left of its value, right-aligned towards it.
QLabel* makeCaption(QDialog* parent, const char* name, const QRect& geometry)
{
    auto* label = placeWidget<QLabel>(parent, name, geometry);
    label->setLayoutDirection(Qt::LeftToRight);
    label->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    return label;
}

} // namespace

void SettingsDialog::setupUi(Settings* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("SettingsDialog"));
    dialog->resize(543, 280);
    // Order and specificity matter here. label_title's named rule beats the dialog's bare QLabel
    // rule, so the heading stays bold 11pt. The named caption and value labels turn the white
    // QLabel text black.
    dialog->setStyleSheet(QString::fromLatin1(stylesheets::kDialogHeading) +
                          QString::fromLatin1(kDialogStyle) +
                          QString::fromLatin1(stylesheets::kDialogButtons));

    label_title = placeWidget<QLabel>(dialog, "label_title", QRect(50, 10, 450, 50));
    label_title->setTextFormat(Qt::PlainText);
    label_title->setAlignment(Qt::AlignCenter);

    // Save and Cancel sit side by side at y 210 and end at 250. The close cross occupies x 515 to
    // 535 of the 543-pixel width.
    button_save = flatButton(dialog, "button_save", QRect(130, 210, 120, 40));
    button_close = closeCross(dialog, QRect(515, 5, 20, 20));
    button_cancel = flatButton(dialog, "button_cancel", QRect(260, 210, 120, 40));

    label_id1 = makeCaption(dialog, "label_id1", QRect(14, 70, 240, 40));
    label_val1 = placeWidget<QLabel>(dialog, "label_val1", QRect(260, 70, 270, 40));
    label_id2 = makeCaption(dialog, "label_id2", QRect(10, 110, 240, 40));

    combo_language = placeWidget<QComboBox>(dialog, "combo_language", QRect(260, 110, 190, 40));
    // Two empty items, whose texts retranslateUi fills. Their order, Russian then English, is the
    // one Settings maps indexes to.
    combo_language->addItem(QString());
    combo_language->addItem(QString());
    combo_language->setStyleSheet(QString::fromLatin1(stylesheets::kCombo));

    label_id3 = makeCaption(dialog, "label_id3", QRect(10, 150, 240, 40));
    check_autostart = placeWidget<QCheckBox>(dialog, "check_autostart", QRect(260, 160, 120, 24));
    // The switch's grey for "off" would not stand out from the dialog's grey-green panel.
    check_autostart->setStyleSheet(QString::fromLatin1(stylesheets::kSwitch) +
                                   QStringLiteral("QCheckBox:unchecked {color: #2b2b2b;}\n"));

    // In the gap above Save and Cancel.
    label_audio = placeWidget<QLabel>(dialog, "label_audio", QRect(14, 186, 380, 22));
    label_audio->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_audio->hide();
    button_audio_setup = flatButton(dialog, "button_audio_setup", QRect(400, 186, 130, 22));
    button_audio_setup->hide();

    retranslateUi(dialog);

    // The buttons act on pressed rather than clicked, so the action runs as soon as the button
    // goes down.
    QObject::connect(button_save, &QPushButton::pressed, dialog, &Settings::on_save);
    QObject::connect(button_close, &QPushButton::pressed, dialog, &Settings::on_cancel);
    QObject::connect(button_cancel, &QPushButton::pressed, dialog, &Settings::on_cancel);
    QObject::connect(check_autostart, &QCheckBox::stateChanged, dialog, &Settings::on_autostart);
    // currentIndexChanged is overloaded in Qt 5, so QOverload picks the int signal that
    // on_language takes.
    QObject::connect(combo_language, QOverload<int>::of(&QComboBox::currentIndexChanged), dialog,
                     &Settings::on_language);
    QObject::connect(button_audio_setup, &QPushButton::pressed, dialog, &Settings::on_audio_setup);
}

void SettingsDialog::retranslateUi(Settings* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("SettingsDialog", "Settings"));
    label_title->setText(QCoreApplication::translate("SettingsDialog", "Settings"));
    button_save->setText(QCoreApplication::translate("SettingsDialog", "Save"));
    button_close->setText(QString());
    button_cancel->setText(QCoreApplication::translate("SettingsDialog", "Cancel"));
    label_id1->setText(QCoreApplication::translate("SettingsDialog", "Software version:"));
    label_val1->setText(QString::fromLatin1(kVersion)); // the same in every language
    label_id2->setText(QCoreApplication::translate("SettingsDialog", "Language:"));
    // The language names are translatable source texts, so each translation file can give both
    // names.
    combo_language->setItemText(0, QCoreApplication::translate("SettingsDialog", "Русский"));
    combo_language->setItemText(1, QCoreApplication::translate("SettingsDialog", "English"));
    label_id3->setText(QCoreApplication::translate("SettingsDialog", "Autostart:"));
    // Always "Disabled" here. The real state is set afterwards by on_autostart, called from
    // init_values or Settings::retranslate.
    check_autostart->setText(QCoreApplication::translate("SettingsDialog", "Disabled"));
}

} // namespace Ui
