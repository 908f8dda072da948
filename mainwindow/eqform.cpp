/*
 * Builds the main dialog's widgets at fixed positions, gives them their texts, sets the keyboard
 * order and connects their signals to the dialog's slots. Helpers in the unnamed namespace make
 * the buttons, sliders and captions. setupUi creates every widget first and only then calls
 * retranslateUi, which writes into each of them, before fixing the tab order and the connections.
 * slider() maps an index to the eleven sliders in gain-then-band order, whatever order they were
 * created in.
 */
#include "mainwindow/eqform.h"

#include "app/eq.h"
#include "mainwindow/comboboxex.h"
#include "mainwindow/formwidgets.h"
#include "mainwindow/stylesheets.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <iterator>

namespace Ui
{
namespace
{

// A push button with no icon yet; setIcon or makeTextButton adds one.
QPushButton* makeButton(QDialog* parent, const char* name, const QRect& geometry)
{
    return placeWidget<QPushButton>(parent, name, geometry);
}

// The resource path is handed on unchanged, so it must name a compiled-in picture.
void setIcon(QPushButton* button, const char* resource)
{
    button->setIcon(resourceIcon(resource));
}

// A text button whose icon stands right of its text.
QPushButton* makeTextButton(QDialog* parent, const char* name, const QRect& geometry, const char* icon)
{
    QPushButton* button = makeButton(parent, name, geometry);
    // Reversing the layout direction swaps the places of icon and text, which puts the icon on the
    // right.
    button->setLayoutDirection(Qt::RightToLeft);
    setIcon(button, icon);
    return button;
}

QSlider* makeSlider(QDialog* parent, const char* name, int x)
{
    // Every slider shares y 154, width 40 and height 304; only x differs between them.
    auto* slider = placeWidget<QSlider>(parent, name, QRect(x, 154, 40, 304));
    slider->setMaximum(24);
    slider->setPageStep(3);
    // The range runs from the default minimum 0 to 24, so 12 is its middle and the starting
    // position; a page step moves 3.
    slider->setValue(12);
    slider->setOrientation(Qt::Vertical);
    slider->setTickPosition(QSlider::NoTicks);
    return slider;
}

QLabel* makeCaption(QDialog* parent, int number, const QRect& geometry, bool underSlider)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("label_subtext_%1").arg(number));
    label->setGeometry(geometry);
    // Captions under a slider are black and centred over their slider; the scale captions at the
    // left stay gray and keep the default alignment.
    label->setStyleSheet(underSlider ? QStringLiteral("color: black;") : QStringLiteral("color: gray;"));
    if (underSlider)
        label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

void EqDialog::setupUi(Eq* dialog)
{
    // A name the dialog already has is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("EqDialog"));
    dialog->resize(800, 600);
    // The captions are laid out for a 9 point face; a desktop's larger default would cut them off.
    QFont font(QStringLiteral("Noto Sans"));
    font.setPointSize(9);
    dialog->setFont(font);
    dialog->setStyleSheet(QString::fromLatin1(stylesheets::kMainDialog));

    button_min = makeButton(dialog, "button_min", QRect(730, 10, 30, 30));
    setIcon(button_min, ":/bg/img/min.png");
    button_close = makeButton(dialog, "button_close", QRect(760, 10, 30, 30));
    setIcon(button_close, ":/bg/img/close.png");

    // The bands stand 58 px apart from x 195, so band n sits at 195 + 58 × (n − 1); band 10, for
    // instance, is at 195 + 522 = 717. They are created out of band order, and slider() restores
    // that order.
    slider_main = makeSlider(dialog, "slider_main", 54);
    slider_band1 = makeSlider(dialog, "slider_band1", 195);
    slider_band2 = makeSlider(dialog, "slider_band2", 253);
    slider_band3 = makeSlider(dialog, "slider_band3", 311);
    slider_band4 = makeSlider(dialog, "slider_band4", 369);
    slider_band7 = makeSlider(dialog, "slider_band7", 543);
    slider_band5 = makeSlider(dialog, "slider_band5", 427);
    slider_band6 = makeSlider(dialog, "slider_band6", 485);
    slider_band8 = makeSlider(dialog, "slider_band8", 601);
    slider_band10 = makeSlider(dialog, "slider_band10", 717);
    slider_band9 = makeSlider(dialog, "slider_band9", 659);

    label_title = new QLabel(dialog);
    label_title->setObjectName(QStringLiteral("label_title"));
    // The title spans x 9 to 730 and ends where the minimise button starts; the window's event
    // filter drags the window by this label.
    label_title->setGeometry(QRect(9, 2, 721, 40));
    QFont titleFont;
    titleFont.setFamily(QStringLiteral("Noto Sans"));
    titleFont.setPointSize(14);
    titleFont.setBold(false);
    titleFont.setWeight(QFont::Normal);
    label_title->setFont(titleFont);
    label_title->setStyleSheet(QStringLiteral("color: black;"));

    check_enable = new QCheckBox(dialog);
    check_enable->setObjectName(QStringLiteral("check_enable"));
    check_enable->setGeometry(QRect(594, 540, 190, 24));
    check_enable->setStyleSheet(QString::fromLatin1(stylesheets::kSwitch));
    // Checked before stateChanged is connected further down, so this initial state does not call
    // on_enable.
    check_enable->setChecked(true);

    combo_profile = new QComboBoxEx(dialog);
    combo_profile->setObjectName(QStringLiteral("combo_profile"));
    // The selector spans x 30 to 470; the reset button starts at 480, just right of it.
    combo_profile->setGeometry(QRect(30, 70, 440, 40));
    combo_profile->setLayoutDirection(Qt::LeftToRight);
    combo_profile->setStyleSheet(QString::fromLatin1(stylesheets::kCombo));
    combo_profile->setEditable(false); // its own open list is built when it first opens
    combo_profile->setFrame(true);

    button_reset = makeTextButton(dialog, "button_reset", QRect(480, 70, 100, 40), ":/bg/img/reset.png");
    button_reset->setIconSize(QSize(22, 22));

    label_subtext_1 = makeCaption(dialog, 1, QRect(120, 138, 50, 30), false);
    label_subtext_2 = makeCaption(dialog, 2, QRect(120, 292, 50, 30), false);
    label_subtext_3 = makeCaption(dialog, 3, QRect(120, 442, 50, 30), false);
    // The "Amplify" caption is wider, x 40 to 110, which centres it at 75 under the gain slider at
    // 54 to 94. Caption 5 at 190 to 240 likewise centres at 215 under band 1 at 195 to 235.
    label_subtext_4 = makeCaption(dialog, 4, QRect(40, 460, 70, 30), true);
    label_subtext_5 = makeCaption(dialog, 5, QRect(190, 460, 50, 30), true);
    label_subtext_6 = makeCaption(dialog, 6, QRect(247, 460, 50, 30), true);
    label_subtext_7 = makeCaption(dialog, 7, QRect(306, 460, 50, 30), true);
    label_subtext_8 = makeCaption(dialog, 8, QRect(364, 460, 50, 30), true);
    label_subtext_9 = makeCaption(dialog, 9, QRect(422, 460, 50, 30), true);
    label_subtext_10 = makeCaption(dialog, 10, QRect(480, 460, 50, 30), true);
    label_subtext_11 = makeCaption(dialog, 11, QRect(538, 460, 50, 30), true);
    label_subtext_12 = makeCaption(dialog, 12, QRect(596, 460, 50, 30), true);
    label_subtext_13 = makeCaption(dialog, 13, QRect(655, 460, 50, 30), true);
    label_subtext_14 = makeCaption(dialog, 14, QRect(712, 460, 50, 30), true);

    button_settings =
        makeTextButton(dialog, "button_settings", QRect(160, 530, 110, 40), ":/bg/img/settings.png");
    // The settings button has no border except a 2 px one while it has the keyboard focus.
    button_settings->setStyleSheet(QStringLiteral("QPushButton {border: 0px;}\n"
                                                  "QPushButton:focus {border: 2px solid #00B5B8;}\n"));
    button_import = makeTextButton(dialog, "button_import", QRect(580, 70, 100, 40), ":/bg/img/imp.png");
    button_import->setIconSize(QSize(22, 22));
    button_export = makeTextButton(dialog, "button_export", QRect(680, 70, 100, 40), ":/bg/img/exp.png");
    button_export->setIconSize(QSize(22, 22));
    button_info = makeButton(dialog, "button_info", QRect(10, 550, 121, 31));

    // Must come after every widget above exists, since it sets text on each of them.
    retranslateUi(dialog);

    // The keyboard's way through the form: the top row, the sliders left to right, the bottom row, the
    // window's buttons. It starts at the selector.
    QWidget* const order[] = {combo_profile, button_reset,    button_import, button_export, slider(0),
                              slider(1),     slider(2),       slider(3),     slider(4),     slider(5),
                              slider(6),     slider(7),       slider(8),     slider(9),     slider(10),
                              button_info,   button_settings, check_enable,  button_min,    button_close};
    // Starting at 1 links each entry to the one before it: 20 widgets give 19 links.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    combo_profile->setFocus();

    // The buttons act as soon as they are pressed, not when the mouse is released.
    QObject::connect(button_min, &QPushButton::pressed, dialog, &Eq::on_min);
    QObject::connect(button_close, &QPushButton::pressed, dialog, &Eq::on_close);
    QObject::connect(button_reset, &QPushButton::pressed, dialog, &Eq::on_reset);
    QObject::connect(check_enable, &QCheckBox::stateChanged, dialog, &Eq::on_enable);
    // The int form of activated passes the chosen row's index, which on_choose_profile reads
    // together with the list's recorded press.
    QObject::connect(combo_profile, QOverload<int>::of(&QComboBox::activated), dialog,
                     &Eq::on_choose_profile);
    // Each of the eleven sliders reports to on_slider, so a move on any of them restarts the same
    // timer.
    for (int value = 0; value < 11; ++value)
        QObject::connect(slider(value), &QSlider::valueChanged, dialog, &Eq::on_slider);
    QObject::connect(button_settings, &QPushButton::pressed, dialog, &Eq::on_settings);
    QObject::connect(button_export, &QPushButton::pressed, dialog, &Eq::on_export);
    QObject::connect(button_import, &QPushButton::pressed, dialog, &Eq::on_import);
    QObject::connect(button_info, &QPushButton::pressed, dialog, &Eq::on_info);
}

void EqDialog::retranslateUi(Eq* dialog)
{
    // Each text goes through the "EqDialog" translation context, so calling this again after a
    // language change updates every label.
    dialog->setWindowTitle(QCoreApplication::translate("EqDialog", "KVOR Sound"));
    button_min->setText(QString());
    button_close->setText(QString());
    label_title->setText(QCoreApplication::translate("EqDialog", "   KVOR Sound"));
    check_enable->setText(QCoreApplication::translate("EqDialog", "Equalizer enabled"));
    button_reset->setText(QCoreApplication::translate("EqDialog", "Reset "));
    label_subtext_1->setText(QCoreApplication::translate("EqDialog", "+12 dB"));
    label_subtext_2->setText(QCoreApplication::translate("EqDialog", "+0 dB"));
    label_subtext_3->setText(QCoreApplication::translate("EqDialog", "-12 dB"));
    label_subtext_4->setText(QCoreApplication::translate("EqDialog", "Amplify"));
    label_subtext_5->setText(QCoreApplication::translate("EqDialog", "70"));
    label_subtext_6->setText(QCoreApplication::translate("EqDialog", "180"));
    label_subtext_7->setText(QCoreApplication::translate("EqDialog", "320"));
    label_subtext_8->setText(QCoreApplication::translate("EqDialog", "600"));
    label_subtext_9->setText(QCoreApplication::translate("EqDialog", "1K"));
    label_subtext_10->setText(QCoreApplication::translate("EqDialog", "3K"));
    label_subtext_11->setText(QCoreApplication::translate("EqDialog", "6K"));
    label_subtext_12->setText(QCoreApplication::translate("EqDialog", "12K"));
    label_subtext_13->setText(QCoreApplication::translate("EqDialog", "14K"));
    label_subtext_14->setText(QCoreApplication::translate("EqDialog", "16K"));
    button_settings->setText(QCoreApplication::translate("EqDialog", "Settings "));
    button_import->setText(QCoreApplication::translate("EqDialog", "Import"));
    button_export->setText(QCoreApplication::translate("EqDialog", "Export"));
#if QT_CONFIG(tooltip)
    // The tool tip is set only where the build has tool tips; the button itself has no text.
    button_info->setToolTip(QCoreApplication::translate("EqDialog", "Open site"));
#endif
    button_info->setText(QString());
}

QSlider* EqDialog::slider(int value) const
{
    // The array is rebuilt from the current pointers on every call. value must lie in 0 to 10, as
    // the callers' loops keep it.
    QSlider* const sliders[] = {slider_main,  slider_band1, slider_band2, slider_band3,
                                slider_band4, slider_band5, slider_band6, slider_band7,
                                slider_band8, slider_band9, slider_band10};
    return sliders[value];
}

} // namespace Ui
