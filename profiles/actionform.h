// The form of the confirmation dialog: a heading, a message and the "Yes" and "No" buttons.
#pragma once

class Action;
class QLabel;
class QPushButton;

namespace Ui
{

class ActionDialog
{
public:
    // Creates the widgets at their fixed places, sets their texts and connects them to the dialog.
    void setupUi(Action* dialog);
    // Sets every text again in the current language.
    void retranslateUi(Action* dialog);

    QLabel* label_title;
    QPushButton* button_save;
    QPushButton* button_close;
    QPushButton* button_cancel;
    QLabel* label_text;
};

} // namespace Ui
