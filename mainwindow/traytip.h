// The tray icon's tooltip: the program, the applied profile and whether the equalizer is on.
#pragma once

#include <QString>

// profile is empty when none is applied.
QString trayToolTip(const QString& profile, bool enabled);
