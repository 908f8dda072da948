#include "profiles/actionform.h"

#include "profiles/action.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace Ui
{
namespace
{

constexpr char kStyleSheet[] =
    "QLabel#label_title {padding: 2px;background-color: rgba(0,0,0,0);color: white;font: bold 11pt;}\n"
    "QLabel {padding: 2px;background-color: rgba(0,0,0,0);color: white;font: 16px;}\n"
    "QPushButton {background-color: #00fff0;font:  14px;color: black;border-radius: 5px;border: 0px;}\n"
    "QPushButton:disabled {background-color: #45cfc7;color: gray;}\n"
    "QPushButton:pressed {background-color: rgb(0, 65, 68);border-style: inset;}";

QLabel* makeLabel(Action* dialog, const char* name, const QRect& geometry)
{
    auto* label = new QLabel(dialog);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setTextFormat(Qt::PlainText); // names in messages may hold markup: show it as typed
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QPushButton* makeButton(Action* dialog, const char* name, const QRect& geometry)
{
    auto* button = new QPushButton(dialog);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setFlat(true);
    return button;
}

} // namespace

void ActionDialog::setupUi(Action* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ActionDialog"));
    dialog->resize(426, 220);
    dialog->setStyleSheet(QString::fromLatin1(kStyleSheet));

    label_title = makeLabel(dialog, "label_title", QRect(50, 10, 340, 50));
    button_save = makeButton(dialog, "button_save", QRect(90, 150, 120, 40));
    button_close = makeButton(dialog, "button_close", QRect(400, 5, 20, 20));
    button_close->setStyleSheet(QStringLiteral("background-color: transparent;"));
    QIcon close;
    close.addFile(QStringLiteral(":/bg/img/close_w.png"), QSize(), QIcon::Normal, QIcon::Off);
    button_close->setIcon(close);
    button_cancel = makeButton(dialog, "button_cancel", QRect(220, 150, 120, 40));
    label_text = makeLabel(dialog, "label_text", QRect(10, 60, 410, 60));
    label_text->setLineWidth(2);
    label_text->setWordWrap(true);

    retranslateUi(dialog);

    QObject::connect(button_save, &QPushButton::pressed, dialog, &Action::on_save);
    QObject::connect(button_close, &QPushButton::pressed, dialog, &Action::on_cancel);
    QObject::connect(button_cancel, &QPushButton::pressed, dialog, &Action::on_cancel);
}

void ActionDialog::retranslateUi(Action* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("ActionDialog", "Action"));
    label_title->setText(QCoreApplication::translate("ActionDialog", "Action"));
    button_save->setText(QCoreApplication::translate("ActionDialog", "Yes"));
    button_close->setText(QString());
    button_cancel->setText(QCoreApplication::translate("ActionDialog", "No"));
    label_text->setText(QCoreApplication::translate("ActionDialog", "Action"));
}

} // namespace Ui
