// The frameless window: dragging by the title, hiding to the tray and back, the tray icon and menu.
#include "app/eq.h"

#include "mainwindow/comboboxex.h"
#include "mainwindow/trayavailability.h"
#include "mainwindow/traytip.h"
#include "mainwindow/windowchrome.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QUrl>

namespace
{

// The maker's site, opened by the button over the logo.
constexpr char kMakerSite[] = "https://kvor.sound/";

constexpr char kTrayMenuStyle[] = "QMenu {background-color: white;border: 1px solid black;color: black;}"
                                  "QMenu::item {background-color: transparent;}"
                                  "QMenu::item:selected { background-color: #654321;}";

} // namespace

void Eq::create_tray()
{
    restore_action = new QAction(tr("&Restore"), this);
    quit_action = new QAction(tr("&Quit"), this);
    connect(restore_action, &QAction::triggered, this, &Eq::on_restore);
    connect(quit_action, &QAction::triggered, this, &Eq::on_close);

    tray_menu = new QMenu(this);
    tray_menu->addAction(restore_action);
    tray_menu->addSeparator();
    tray_menu->addAction(quit_action);
    tray_menu->setStyleSheet(QString::fromLatin1(kTrayMenuStyle));

    tray_icon = new QSystemTrayIcon(windowIcon(), this);
    tray_icon->setContextMenu(tray_menu);
    connect(tray_icon, &QSystemTrayIcon::activated, this, &Eq::icon_action);
    update_tray_tip();
    tray_icon->show();
    showWhenTrayGoes(this, [this] { on_restore(); });
}

void Eq::update_tray_tip()
{
    if (!tray_icon)
        return;
    const QString profile = current_index >= 2 ? ui.combo_profile->itemText(current_index) : QString();
    tray_icon->setToolTip(trayToolTip(profile, ui.check_enable->isChecked()));
}

void Eq::on_min()
{
    setWindowState(Qt::WindowMinimized);
    // Without a tray nothing could bring a hidden window back: it stays on the task bar.
    if (trayAvailable())
        hide();
}

void Eq::on_restore()
{
    setWindowState(Qt::WindowActive);
    show();
}

void Eq::on_close()
{
    // Closing the main window ends the program, also when it is hidden in the tray, where the
    // toolkit would not count it as the last window closing.
    if (close())
        QCoreApplication::quit();
}

void Eq::icon_action(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::DoubleClick && reason != QSystemTrayIcon::Trigger)
        return;
    if (isVisible())
        on_min();
    else
        on_restore();
}

void Eq::on_info()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kMakerSite), QUrl::TolerantMode));
}

bool Eq::eventFilter(QObject* watched, QEvent* event)
{
    dragByHeading(this, ui.label_title, drag_pos, watched, event);
    return QDialog::eventFilter(watched, event);
}
