/*
 * Gives the secondary dialogs a frameless translucent window, paints a rounded panel, cuts the
 * window to the same radius with a mask, and lets the heading drag the window by filtering
 * application events.
 */
#include "profiles/chromedialog.h"

#include "mainwindow/formwidgets.h"
#include "mainwindow/stylesheets.h"
#include "mainwindow/windowchrome.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPainter>

ChromeDialog::ChromeDialog(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

ChromeDialog::~ChromeDialog() = default;

void ChromeDialog::setHeading(QLabel* label)
{
    heading = label;
    // The filter sits on the whole application, so eventFilter sees the heading's events too and
    // hands each one to dragByHeading.
    qApp->installEventFilter(this);
}

void ChromeDialog::shape_dialog()
{
    // The mask follows the size at the moment of the call, so it must be called after the final
    // resize, as Action does after fitMessage.
    setMask(roundedRegion(size(), 5));
}

void ChromeDialog::equipList(QComboBox* combo)
{
    auto* list = new QListView(combo);
    list->setStyleSheet(QString::fromLatin1(stylesheets::kDialogList));
    combo->setView(list);
    giveComboFont(combo, list);
}

bool ChromeDialog::eventFilter(QObject* watched, QEvent* event)
{
    dragByHeading(this, heading, drag_pos, watched, event);
    return QDialog::eventFilter(watched, event);
}

void ChromeDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setBrush(QColor(143, 163, 161, 240));
    painter.setPen(QColor(204, 204, 204));
    // The rectangle ends at width - 1 and height - 1 so that the outline stays inside the widget.
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QPointF(width() - 1, height() - 1)), 5, 5,
                            Qt::AbsoluteSize);
}
