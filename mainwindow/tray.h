// The tray icon and its menu ("Restore", a separator, "Quit"). The main window owns it, reacts to its
// actions and to clicks on the icon, and sets the icon's tool tip (traytip.h).
#pragma once

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

class Tray : public QObject
{
    Q_OBJECT
public:
    // An icon showing window's icon, with the menu; both die with window. Hidden until show().
    explicit Tray(QWidget* window);
    ~Tray() override;

    void show();

    // Sets the menu's texts again, in the language now installed.
    void retranslate();

    QSystemTrayIcon* icon() const { return icon_; }
    QMenu* menu() const { return menu_; }
    QAction* restoreAction() const { return restore_; }
    QAction* quitAction() const { return quit_; }

private:
    QWidget* window;
    QAction* restore_;
    QAction* quit_;
    QMenu* menu_;
    QSystemTrayIcon* icon_;
};
