#include "mainwindow/tray.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace
{

// The highlighted entry is light on dark, as readable as the others, dark on light.
constexpr char kMenuStyle[] = "QMenu {background-color: white;border: 1px solid black;color: black;}"
                              "QMenu::item {background-color: transparent;}"
                              "QMenu::item:selected { background-color: #654321;color: white;}";

} // namespace

Tray::Tray(QWidget* window)
    : QObject(window), window(window), restore_(new QAction(window)), quit_(new QAction(window)),
      menu_(new QMenu(window)), icon_(new QSystemTrayIcon(window->windowIcon(), window))
{
    menu_->addAction(restore_);
    menu_->addSeparator();
    menu_->addAction(quit_);
    menu_->setStyleSheet(QString::fromLatin1(kMenuStyle));
    icon_->setContextMenu(menu_);
    retranslate();
}

Tray::~Tray() = default;

void Tray::show()
{
    icon_->show();
}

void Tray::retranslate()
{
    // The texts of the main window's own context, where they have always been translated.
    restore_->setText(QCoreApplication::translate("Eq", "&Restore"));
    quit_->setText(QCoreApplication::translate("Eq", "&Quit"));
}
