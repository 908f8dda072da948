#include "profiles/profileform.h"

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

constexpr char kStyleSheet[] =
    "QLabel {padding: 2px;background-color: rgba(0,0,0,0);color: white;font: bold 11pt;}\n"
    "QLineEdit {padding: 2px;background-color: rgba(171,183,182,240);font:  16px;color: black;"
    "border-radius: 5px;border: 1px solid #CCCCCC;}\n"
    "QComboBox {padding-left: 20px;background-color: #cef7f3;font:  14px;color: black;border-radius: 5px;"
    "selection-background-color: white;selection-color: white;}\n"
    "QComboBox:disabled {color: gray;}\n"
    "QComboBox::drop-down {border-left-color: rgba(0,0,0,0);}\n"
    "QComboBox::drop-down:indicator {image: url(:/bg/img/comboind.png);margin-top: 14px;margin-right: 8px;"
    "height: 12px;width: 12px;}\n"
    "QComboBox::drop-down:disabled {image: url(:/bg/img/comboind_dis.png);}\n"
    "QComboBox QAbstractItemView {color: black;background-color: #cef7f3;padding: 2px;"
    "border: 1px solid #00aea4;selection-background-color: #00fff0;selection-color: black;outline: none;}\n"
    "QPushButton {background-color: #00fff0;font:  14px;color: black;border-radius: 5px;border: 0px;}\n"
    "QPushButton:disabled {background-color: #45cfc7;color: gray;}\n"
    "QPushButton:pressed {background-color: rgb(0, 65, 68);border-style: inset;}";

QLineEdit* makeLineEdit(Profile* dialog, const char* name, const QRect& geometry)
{
    auto* edit = new QLineEdit(dialog);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(geometry);
    edit->setMaxLength(100);
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignCenter);
    edit->setClearButtonEnabled(false);
    return edit;
}

QPushButton* makeButton(Profile* dialog, const char* name, const QRect& geometry)
{
    auto* button = new QPushButton(dialog);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setFlat(true);
    return button;
}

} // namespace

void ProfileDialog::setupUi(Profile* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ProfileDialog"));
    dialog->resize(543, 270);
    QFont font;
    font.setPointSize(10);
    font.setBold(false);
    font.setWeight(QFont::Normal);
    dialog->setFont(font);
    dialog->setStyleSheet(QString::fromLatin1(kStyleSheet));

    label_title = new QLabel(dialog);
    label_title->setObjectName(QStringLiteral("label_title"));
    label_title->setGeometry(QRect(40, 10, 460, 50));
    label_title->setTextFormat(Qt::PlainText);
    label_title->setScaledContents(false);
    label_title->setAlignment(Qt::AlignCenter);

    text_profile = makeLineEdit(dialog, "text_profile", QRect(30, 70, 480, 40));
    text_profile->setStyleSheet(QStringLiteral("color: gray;\n"));

    combo_type = new QComboBox(dialog);
    combo_type->addItem(QString());
    combo_type->addItem(QString());
    combo_type->setObjectName(QStringLiteral("combo_type"));
    combo_type->setGeometry(QRect(30, 130, 160, 40));
    combo_type->setLayoutDirection(Qt::LeftToRight);
    combo_type->setAutoFillBackground(false);
    combo_type->setEditable(false);

    text_software = makeLineEdit(dialog, "text_software", QRect(200, 130, 270, 40));

    button_exe = makeButton(dialog, "button_exe", QRect(480, 140, 30, 30));
    button_exe->setStyleSheet(QStringLiteral("background: transparent;"));
    button_add = makeButton(dialog, "button_add", QRect(140, 200, 120, 40));
    button_add->setEnabled(false);
    button_cancel = makeButton(dialog, "button_cancel", QRect(270, 200, 120, 40));
    button_close = makeButton(dialog, "button_close", QRect(515, 5, 20, 20));
    button_close->setStyleSheet(QStringLiteral("background-color: transparent;"));
    QIcon close;
    close.addFile(QStringLiteral(":/bg/img/close_w.png"), QSize(), QIcon::Normal, QIcon::Off);
    button_close->setIcon(close);

    retranslateUi(dialog);

    QObject::connect(text_profile, &QLineEdit::textChanged, dialog, &Profile::on_name_change);
    QObject::connect(button_add, &QPushButton::pressed, dialog, &Profile::on_add);
    QObject::connect(button_cancel, &QPushButton::pressed, dialog, &Profile::on_cancel);
    QObject::connect(button_exe, &QPushButton::pressed, dialog, &Profile::on_exe);
    QObject::connect(combo_type, QOverload<int>::of(&QComboBox::currentIndexChanged), dialog,
                     &Profile::on_type);
    QObject::connect(text_software, &QLineEdit::textChanged, dialog, &Profile::on_name_change);
    QObject::connect(button_close, &QPushButton::pressed, dialog, &Profile::on_cancel);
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
