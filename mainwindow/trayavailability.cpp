#include "mainwindow/trayavailability.h"

#include <QSystemTrayIcon>

namespace
{

std::function<bool()>& answer()
{
    static std::function<bool()> instance = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    return instance;
}

} // namespace

bool trayAvailable()
{
    return answer()();
}

void setTrayAvailability(std::function<bool()> newAnswer)
{
    answer() = std::move(newAnswer);
}
