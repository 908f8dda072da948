/*
 * Small builders shared by the fixed-position forms: icons from resource paths, flat buttons and
 * the close cross, and a combo list's font.
 */
#include "mainwindow/formwidgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QIcon>
#include <QPushButton>

QIcon resourceIcon(const char* path)
{
    QIcon icon;
    // An empty size lets the icon take the picture file's own size.
    icon.addFile(QString::fromLatin1(path), QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}

QPushButton* flatButton(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* button = placeWidget<QPushButton>(parent, name, geometry);
    button->setFlat(true);
    return button;
}

QPushButton* closeCross(QWidget* parent, const QRect& geometry)
{
    // Every cross carries the object name "button_close" and a transparent background.
    QPushButton* button = flatButton(parent, "button_close", geometry);
    button->setStyleSheet(QStringLiteral("background-color: transparent;"));
    button->setIcon(resourceIcon(":/bg/img/close_w.png"));
    return button;
}

void giveComboFont(QComboBox* combo, QAbstractItemView* list)
{
    combo->ensurePolished(); // the size of its style sheet
    list->setFont(combo->font());
}
