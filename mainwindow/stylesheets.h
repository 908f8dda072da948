// The looks of the main window, as style sheets. The settings dialog reuses the selector's and the
// switch's for its own combo box and check box.
#pragma once

namespace stylesheets
{

// The main dialog's sheet. Rules that name an object outrank the bare QPushButton rule, so the
// heading buttons (min, close, reset, import, export, info) draw no border while other push
// buttons get the thin frame. For the same reason the focus rule repeats each named button: a bare
// QPushButton:focus would lose to their border: 0px. The named slider_main paints its add-page
// with stripe pictures, while any other vertical slider gets a cyan gradient, grey when disabled.
// Both kinds keep transparent sub-pages and swap the handle picture when disabled.
inline constexpr char kMainDialog[] =
    "QDialog#EqDialog {background-image: url(:/bg/img/bg.png);border: 2px solid #00B5B8;border-radius: "
    "10px;}\n"
    "QPushButton {background-color: rgba(0,0,0,0);font:  14px;color: black;border: 1px solid #006568;"
    "border-radius: 5px;}\n"
    "QPushButton#button_min, QPushButton#button_close, QPushButton#button_reset, QPushButton#button_import, "
    "QPushButton#button_export, QPushButton#button_info "
    "{background-color: rgba(0,0,0,0);font:  14px;color: black;border: 0px;}\n"
    "QPushButton#button_reset:pressed, QPushButton#button_import:pressed, QPushButton#button_export:pressed "
    "{color: white;}\n"
    "QPushButton#button_reset:disabled, QPushButton#button_import:disabled, "
    "QPushButton#button_export:disabled "
    "{color: grey;}\n"
    "QPushButton:disabled {color: gray;}\n"
    "QPushButton:pressed {border-style: inset;color: white;}\n"
    "QSlider#slider_main::groove:vertical {background: transparent;position: absolute;left: 4px; right: "
    "4px;}\n"
    "QSlider#slider_main::handle:vertical {height: 20px;image: url(:/bg/img/slider.png);}\n"
    "QSlider#slider_main::handle:vertical:disabled {height: 20px;image: url(:/bg/img/slider_dis.png);}\n"
    "QSlider#slider_main::add-page:vertical {background-color: transparent;"
    "background-image: url(:/bg/img/shtrih.png);margin: 0px 9px;}\n"
    "QSlider#slider_main::add-page:vertical:disabled {background-color: transparent;"
    "background-image: url(:/bg/img/shtrih_dis.png);margin: 0px 9px;}\n"
    "QSlider#slider_main::sub-page:vertical {background: transparent;margin: 0px 9px;}\n"
    "QSlider::groove:vertical {background: transparent;position: absolute;left: 4px; right: 4px;}\n"
    "QSlider::handle:vertical {height: 20px;image: url(:/bg/img/slider.png);}\n"
    "QSlider::handle:vertical:disabled {height: 20px;image: url(:/bg/img/slider_dis.png);}\n"
    "QSlider::add-page:vertical {background-color: qlineargradient(spread:pad, x1:0.5, y1:0, x2:0.5, y2:1, "
    "stop:0 #00FFF0, stop:1 #00aea4);margin: 0px 9px;}\n"
    "QSlider::add-page:vertical:disabled {background-color: qlineargradient(spread:pad, x1:0.5, y1:0, "
    "x2:0.5, "
    "y2:1, stop:0 #afafaf, stop:1 #4c4c4c);margin: 0px 9px;}\n"
    "QSlider::sub-page:vertical {background: transparent;}\n"
    // Where the keyboard focus is: a ring in the window's border colour.
    "QPushButton:focus, QPushButton#button_min:focus, QPushButton#button_close:focus, "
    "QPushButton#button_reset:focus, QPushButton#button_import:focus, QPushButton#button_export:focus, "
    "QPushButton#button_info:focus {border: 2px solid #00B5B8;border-radius: 5px;}\n"
    "QSlider::groove:vertical:focus, QSlider#slider_main::groove:vertical:focus "
    "{border: 2px solid #00B5B8;border-radius: 5px;}\n";

// The check box drawn as a switch: a 32 by 16 indicator whose picture follows the checked state,
// grey text when unchecked, and a rounded focus ring around the indicator. A widget can append its
// own QCheckBox:unchecked rule to this sheet, as the settings form does, to replace the grey. That
// works because, at equal specificity, the later rule wins.
inline constexpr char kSwitch[] =
    "QCheckBox {font:  14px;color: black;}\n"
    "QCheckBox:unchecked {color: gray;}\n"
    "QCheckBox::indicator {width: 32px;height: 16px;}\n"
    "QCheckBox::indicator:unchecked {image: url(:/bg/img/eq_off.png);}\n"
    "QCheckBox::indicator:checked {image: url(:/bg/img/eq_on.png);}\n"
    "QCheckBox::indicator:focus {border: 2px solid #006568;border-radius: 10px;}\n";

// The combo box look, shared by the profile selector and the settings dialog's language box. The
// closed box sets white selection colours on a light cyan background. Its opened list, styled by
// the QAbstractItemView rule, highlights the selected row in bright cyan with black text and draws
// no focus outline. The enabled arrow picture is set on the drop-down's indicator, the disabled
// one on the drop-down subcontrol itself.
inline constexpr char kCombo[] =
    "QComboBox {padding-left: 20px;background-color: #cef7f3;font:  14px;color: black;border-radius: 5px;"
    "selection-background-color: white;selection-color: white;}\n"
    "QComboBox:disabled {color: gray;}\n"
    "QComboBox::drop-down {border-left-color: rgba(0,0,0,0);}\n"
    "QComboBox::drop-down:indicator {image: url(:/bg/img/comboind.png);margin-top: 14px;margin-right: 8px;"
    "height: 12px;width: 12px;}\n"
    "QComboBox::drop-down:disabled {image: url(:/bg/img/comboind_dis.png);}\n"
    // The selector's list drops below it, at most its maximum of rows high, with a scroll bar.
    "QComboBox#combo_profile {combobox-popup: 0;}\n"
    "QComboBox:focus {border: 2px solid #00B5B8;}\n"
    "QComboBox QAbstractItemView {color: black;background-color: #cef7f3;padding: 2px;"
    "border: 1px solid #00aea4;selection-background-color: #00fff0;selection-color: black;outline: none;}\n";

// The open list of the profile selector.
inline constexpr char kProfileList[] =
    "QListView::item {color: black;padding: 8px;background-color: #e7e0e1;}\n"
    "QListView::item:selected {background-color: #00fff0;}\n"
    "QScrollBar:vertical {width: 10px;background: #cef7f3;margin: 0px;}\n"
    "QScrollBar::handle:vertical {background: #00aea4;border-radius: 4px;min-height: 24px;margin: 1px;}\n"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical {height: 0px;}\n"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {background: none;}\n";

// The pieces the secondary dialogs' style sheets share: the heading and the buttons.
inline constexpr char kDialogHeading[] =
    "QLabel#label_title {padding: 2px;background-color: rgba(0,0,0,0);color: white;font: bold 11pt;}\n";
// Filled cyan buttons for the secondary dialogs, unlike the transparent framed buttons of the main
// dialog. The settings form appends this part after its own rules. Because these are bare
// QPushButton rules, they still yield to any rule that names a button. Pressed turns dark teal,
// disabled a duller cyan with grey text, and focus adds a dark two-pixel border.
inline constexpr char kDialogButtons[] =
    "QPushButton {background-color: #00fff0;font:  14px;color: black;border-radius: 5px;border: 0px;}\n"
    "QPushButton:disabled {background-color: #45cfc7;color: gray;}\n"
    "QPushButton:pressed {background-color: rgb(0, 65, 68);border-style: inset;}\n"
    "QPushButton:focus {border: 2px solid #006568;}\n";

// The open list of the combo boxes in the secondary dialogs (the profile kind, the language).
inline constexpr char kDialogList[] =
    "QListView::item {padding: 4px;color: black; background-color: #cef7f3;}\n"
    "QListView::item:selected {background-color: #00fff0; padding: 6px;}\n";

} // namespace stylesheets
