// The settings form: the version, the interface language and the start with the desktop, at fixed
// positions on a 543 x 280 panel.
#pragma once

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class Settings;

namespace Ui
{

class SettingsDialog
{
public:
    // Creates the widgets in their fixed order, sets their texts and connects them to the dialog.
    void setupUi(Settings* dialog);
    // Sets every text of the form again in the current language.
    void retranslateUi(Settings* dialog);

    QLabel* label_title;
    QPushButton* button_save;
    QPushButton* button_close;
    QPushButton* button_cancel;
    QLabel* label_id1;
    QLabel* label_val1;
    QLabel* label_id2;
    QComboBox* combo_language;
    QLabel* label_id3;
    QCheckBox* check_autostart;
    // The notice about the system's audio component, and the button that runs its setup; hidden unless
    // the component needs installing or repairing.
    QLabel* label_audio;
    QPushButton* button_audio_setup;
};

} // namespace Ui
