// The chrome the secondary dialogs share (profile, confirmation, settings): a frameless translucent
// window with corners rounded to radius 5, painted as a grey-green panel with a light outline, and
// dragged by its heading label.
#pragma once

#include <QDialog>
#include <QPoint>

class QComboBox;
class QLabel;

class ChromeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ChromeDialog(QWidget* parent = nullptr);
    ~ChromeDialog() override;

protected:
    // Call once the form is built: remembers the heading to drag by and starts watching for it.
    void setHeading(QLabel* heading);
    // Rounds the corners from the size the form gave the dialog; computed once.
    void shape_dialog();
    // Gives a combo box of the dialog the open list the secondary dialogs share.
    static void equipList(QComboBox* combo);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    QPoint drag_pos;

private:
    QLabel* heading = nullptr;
};
