// Building the fixed-position forms: each widget is created as a child of its form with its object
// name and geometry, and the secondary dialogs' buttons share their make.
#pragma once

#include <QRect>
#include <QString>

class QAbstractItemView;
class QComboBox;
class QIcon;
class QPushButton;
class QWidget;

template <typename W> W* placeWidget(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

// A picture compiled in under ":/bg/img/", normal mode, off state.
QIcon resourceIcon(const char* path);

// A flat text button of a secondary dialog.
QPushButton* flatButton(QWidget* parent, const char* name, const QRect& geometry);

// The small white cross at the top right of a secondary dialog.
QPushButton* closeCross(QWidget* parent, const QRect& geometry);

// Gives a combo box's open list the combo box's own font (the design's face at the size its style sheet
// sets). Said explicitly: a list would otherwise take the font a platform gives every list (Windows: its
// icon-title font, different on every machine), not the combo box's.
void giveComboFont(QComboBox* combo, QAbstractItemView* list);
