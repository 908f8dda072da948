/*
 * Keeps a replaceable answer to whether a system tray exists, held in a function-local static that
 * starts as the QSystemTrayIcon query and that setTrayAvailability swaps. showWhenTrayGoes
 * attaches a watcher to the window that starts a 500 ms timer on each Hide event and stops it on
 * each Show. Every tick calls show when the window is still hidden and the answer is false.
 */
#include "mainwindow/trayavailability.h"

#include <QEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace
{

std::function<bool()>& answer()
{
    static std::function<bool()> instance = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    return instance;
}

// Runs the look-out only while the window is hidden.
class TrayWatch : public QObject
{
public:
    TrayWatch(QWidget* window, std::function<void()> show)
        : QObject(window), window(window), show(std::move(show))
    {
        look.setInterval(500);
        connect(&look, &QTimer::timeout, this, [this] {
            if (this->window->isHidden() && !trayAvailable())
                this->show();
        });
        window->installEventFilter(this);
        if (window->isHidden())
            look.start();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window && event->type() == QEvent::Hide)
            look.start();
        else if (watched == window && event->type() == QEvent::Show)
            look.stop();
        return false;
    }

private:
    QWidget* window;
    std::function<void()> show;
    QTimer look;
};

} // namespace

bool trayAvailable()
{
    return answer()();
}

void setTrayAvailability(std::function<bool()> newAnswer)
{
    answer() = std::move(newAnswer);
}

void showWhenTrayGoes(QWidget* window, std::function<void()> show)
{
    // The watcher is a child of window, so it is deleted with it and needs no other owner.
    new TrayWatch(window, std::move(show));
}
