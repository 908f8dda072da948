// The frameless window: dragging by the title, hiding to the tray and back, the tray icon and menu.
#include "app/eq.h"

#include "mainwindow/comboboxex.h"
#include "mainwindow/tray.h"
#include "mainwindow/trayavailability.h"
#include "mainwindow/traytip.h"
#include "mainwindow/windowchrome.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QUrl>

namespace
{

// The maker's site, opened by the button over the logo.
constexpr char kMakerSite[] = "https://kvor.sound/";

} // namespace

void Eq::create_tray()
{
    tray = new Tray(this);
    connect(tray->restoreAction(), &QAction::triggered, this, &Eq::on_restore);
    connect(tray->quitAction(), &QAction::triggered, this, &Eq::on_close);
    connect(tray->icon(), &QSystemTrayIcon::activated, this, &Eq::icon_action);
    update_tray_tip();
    tray->show();
    showWhenTrayGoes(this, [this] { on_restore(); });
}

void Eq::update_tray_tip()
{
    if (!tray)
        return;
    const QString profile = current_index >= 2 ? ui.combo_profile->itemText(current_index) : QString();
    tray->icon()->setToolTip(trayToolTip(profile, ui.check_enable->isChecked()));
}

void Eq::on_min()
{
    // Without a tray nothing could bring a hidden window back: it stays on the task bar.
    if (!trayAvailable()) {
        setWindowState(Qt::WindowMinimized);
        return;
    }
    // Hidden, not minimised first: a window manager that gets the request to iconify as the window goes
    // (or before it has even shown it, with "/min") iconifies it again when it comes back, and the
    // first clicks on the tray icon then seem to do nothing.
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
    // A double click comes after the click that started it, which toggled already: it shows the window.
    if (reason == QSystemTrayIcon::Trigger && isVisible() && !isMinimized())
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
