// The form of the profile dialog: the profile's name, its kind (standard, bound to an application, or
// following an output device), the application's file name with a button that opens a file chooser,
// and the list of output devices.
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
    QComboBox* combo_output; // in place of the file name, for the third kind
    QPushButton* button_add;
    QPushButton* button_cancel;
    QPushButton* button_close;
};

} // namespace Ui
