// The main form: an 800 x 600 panel of widgets at fixed positions over the background picture.
#pragma once

#include <QtGlobal>

class Eq;
class QCheckBox;
class QComboBoxEx;
class QLabel;
class QPushButton;
class QSlider;

namespace Ui
{

class EqDialog
{
public:
    // Creates the widgets in their fixed order, sets their texts and connects them to the dialog.
    void setupUi(Eq* dialog);
    // Sets every text again in the current language.
    void retranslateUi(Eq* dialog);

    // Gain first, then bands 1 to 10: the order of the eq text and the engine's levels.
    QSlider* slider(int value) const;

    QPushButton* button_min;
    QPushButton* button_close;
    QSlider* slider_main;
    QSlider* slider_band1;
    QSlider* slider_band2;
    QSlider* slider_band3;
    QSlider* slider_band4;
    QSlider* slider_band7;
    QSlider* slider_band5;
    QSlider* slider_band6;
    QSlider* slider_band8;
    QSlider* slider_band10;
    QSlider* slider_band9;
    QLabel* label_title;
    QCheckBox* check_enable;
    QComboBoxEx* combo_profile;
    QPushButton* button_reset;
    QLabel* label_subtext_1;
    QLabel* label_subtext_2;
    QLabel* label_subtext_3;
    QLabel* label_subtext_4;
    QLabel* label_subtext_5;
    QLabel* label_subtext_6;
    QLabel* label_subtext_7;
    QLabel* label_subtext_8;
    QLabel* label_subtext_9;
    QLabel* label_subtext_10;
    QLabel* label_subtext_11;
    QLabel* label_subtext_12;
    QLabel* label_subtext_13;
    QLabel* label_subtext_14;
    QPushButton* button_settings;
    QPushButton* button_import;
    QPushButton* button_export;
    QPushButton* button_info;
};

} // namespace Ui
