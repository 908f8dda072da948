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
// written; the entry then stays as it was.
bool setAutostart(const char* commandLine);

// True exactly when the entry exists and is not hidden.
bool autostartEnabled();
