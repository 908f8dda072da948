/*
 * Builds the confirmation dialog on a 426 x 220 panel with every widget at a fixed pixel place,
 * and joins the shared heading and button style sheets around its own white message style. setupUi
 * calls retranslateUi itself, after the widgets exist, because retranslateUi writes through their
 * pointers. The Action constructor then replaces the placeholder texts and may hide or move
 * buttons.
 */
#include "profiles/actionform.h"

#include "mainwindow/formwidgets.h"
#include "mainwindow/stylesheets.h"
#include "profiles/action.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace Ui
{
namespace
{

// The message; the heading and buttons look as in the other dialogs.
constexpr char kStyleSheet[] =
    "QLabel {padding: 2px;background-color: rgba(0,0,0,0);color: white;font: 16px;}\n";

// Both the heading and the message are made here, so both are centred and show their text as plain
// text.
QLabel* makeLabel(Action* dialog, const char* name, const QRect& geometry)
{
    auto* label = placeWidget<QLabel>(dialog, name, geometry);
    label->setTextFormat(Qt::PlainText); // names in messages may hold markup: show it as typed
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

void ActionDialog::setupUi(Action* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ActionDialog"));
    // fitMessage in Action grows the dialog down from this height when the message needs more
    // room.
    dialog->resize(426, 220);
    // The three sheets go in as one string because each setStyleSheet call replaces the sheet set
    // before it.
    dialog->setStyleSheet(QString::fromLatin1(stylesheets::kDialogHeading) +
                          QString::fromLatin1(kStyleSheet) +
                          QString::fromLatin1(stylesheets::kDialogButtons));

    label_title = makeLabel(dialog, "label_title", QRect(50, 10, 340, 50));
    button_save = flatButton(dialog, "button_save", QRect(90, 150, 120, 40));
    // The cross ends at x 420, inside the 426-pixel width.
    button_close = closeCross(dialog, QRect(400, 5, 20, 20));
    button_cancel = flatButton(dialog, "button_cancel", QRect(220, 150, 120, 40));
    // The message fills y 60 to 120, between the heading, which ends at 60, and the buttons, which
    // start at 150.
    label_text = makeLabel(dialog, "label_text", QRect(10, 60, 410, 60));
    label_text->setLineWidth(2);
    label_text->setWordWrap(true);

    retranslateUi(dialog);

    QObject::connect(button_save, &QPushButton::pressed, dialog, &Action::on_save);
    // The cross and "No" both call on_cancel, so closing the dialog answers 0, the same as "No".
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
