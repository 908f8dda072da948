#pragma once

#include <functional>

// Whether a system tray can bring a hidden window back. A Linux desktop may have none; tests replace
// the answer through setTrayAvailability.
bool trayAvailable();
void setTrayAvailability(std::function<bool()> answer);
