// Starting the panel with the desktop session.
//
// On Linux an XDG autostart entry, $XDG_CONFIG_HOME/autostart/kvorsound.desktop (XDG_CONFIG_HOME
// defaults to ~/.config), written atomically (temporary file, then rename). On Windows the value
// "KVOR Sound" of the current user's Run key.
#pragma once

#include <string>

// The file of the autostart entry (Linux).
std::string autostartEntryPath();

// Registers the command line (a quoted program path, then arguments), or removes the entry when
// commandLine is null. A line naming no program changes nothing. Returns false when nothing could be
// written; the entry then stays as it was. On Linux an entry that starts another existing program
// (another copy installed elsewhere) is not removed: that copy's autostart is not this one's to end.
bool setAutostart(const char* commandLine);

// True exactly when the entry exists, the desktop starts it at login (Linux: not Hidden=true, not
// X-GNOME-Autostart-enabled=false) and it starts this copy: the program file of the calling process.
bool autostartEnabled();
