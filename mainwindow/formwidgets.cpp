#include "mainwindow/formwidgets.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>

QIcon resourceIcon(const char* path)
{
    // By way of QPixmap, which looks in the pixmap cache first (see PicturesInAdvance).
    return QIcon(QPixmap(QString::fromLatin1(path)));
}

QPushButton* flatButton(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* button = placeWidget<QPushButton>(parent, name, geometry);
    button->setFlat(true);
    return button;
}

QPushButton* closeCross(QWidget* parent, const QRect& geometry)
{
    QPushButton* button = flatButton(parent, "button_close", geometry);
    button->setStyleSheet(QStringLiteral("background-color: transparent;"));
    button->setIcon(resourceIcon(":/bg/img/close_w.png"));
    return button;
}
