#pragma once

#include <functional>

class QWidget;

// Whether a system tray can bring a hidden window back. A Linux desktop may have none; tests replace
// the answer through setTrayAvailability.
bool trayAvailable();
void setTrayAvailability(std::function<bool()> answer);

// Calls show when the tray goes away while window is hidden (a panel restarting, a tray extension
// switched off): nothing else could bring the window back. Looks twice a second while it is hidden.
void showWhenTrayGoes(QWidget* window, std::function<void()> show);
