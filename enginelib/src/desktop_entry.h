// Text of the XDG autostart entry: splitting the panel's command line and quoting it for Exec=.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Splits a command line of the form "<quoted program path>" args...: a leading double quote opens the
// program path, which runs to the last double quote of the line (so the path itself may hold quotes);
// the arguments after it are split at blanks. A line without a leading quote is split at blanks
// alone. Empty when the line names no program or its quoted path is not closed.
std::optional<std::vector<std::string>> splitCommandLine(std::string_view line);

// The value of an Exec key running argv: every argument double-quoted, with ", `, $ and \ escaped by a
// backslash and % doubled, then escaped once more as a string value (\\, \n, \t, \r).
std::string desktopExecValue(const std::vector<std::string>& argv);

// The whole entry for the given Exec value.
std::string autostartEntryText(const std::string& execValue);

// The value of a key in the entry's [Desktop Entry] group as written (the last one when repeated);
// empty when the key is not there.
std::optional<std::string> entryValue(std::string_view text, std::string_view key);

// Whether the desktop starts the entry at login: not when it is Hidden=true, nor when the desktop's
// session settings switched it off (X-GNOME-Autostart-enabled=false).
bool entryStartsAtLogin(std::string_view text);

// The arguments an Exec value runs, undoing what desktopExecValue does; unquoted arguments are split
// at blanks. Empty when a quote is not closed or no program is named.
std::optional<std::vector<std::string>> execArguments(std::string_view execValue);
