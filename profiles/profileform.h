// The form of the profile dialog: the profile's name, its kind (standard, or bound to an application)
// and the application's file name with a button that opens a file chooser.
#pragma once

class Profile;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui
{

class ProfileDialog
{
public:
    // Creates the widgets at their fixed places, sets their texts and connects them to the dialog.
    void setupUi(Profile* dialog);
    // Sets every text again in the current language.
    void retranslateUi(Profile* dialog);

    QLabel* label_title;
    QLineEdit* text_profile;
    QComboBox* combo_type;
    QLineEdit* text_software;
    QPushButton* button_exe;
    QPushButton* button_add;
    QPushButton* button_cancel;
    QPushButton* button_close;
};

} // namespace Ui
