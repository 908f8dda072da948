/*
 * Builds the tool tip line by line: a fixed name, the profile when one is given, then the
 * translated equalizer state.
 */
#include "mainwindow/traytip.h"

#include <QCoreApplication>

QString trayToolTip(const QString& profile, bool enabled)
{
    QString tip = QStringLiteral("KVOR Sound");
    if (!profile.isEmpty())
        tip += '\n' + profile;
    // The switch's own words.
    tip += '\n' + (enabled ? QCoreApplication::translate("Eq", "Equalizer enabled")
                           : QCoreApplication::translate("Eq", "Equalizer disabled"));
    return tip;
}
