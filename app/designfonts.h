// The typeface of the design, Noto Sans. It ships with the program, in fonts/ beside it, since not every
// system has it (Windows has not); the program registers those files at start, so text looks and
// measures the same on every machine.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace designfonts
{

// The faces the windows use, as files in fonts/: regular and bold.
QStringList files();

// Registers the faces found in <appDir>/fonts with the application's font database; the ones that
// are missing or unreadable are left out (text then falls back to another face). Safe on any thread.
// Returns how many were registered.
int registerFaces(const QString& appDir);

// As registerFaces, where the system has no face of the design's family of its own (Windows has none; a
// Linux desktop mostly has it): registering costs memory and start-up time (about 3 MiB and 3 ms of
// processor time before the first frame). Returns how many were registered.
int registerFacesWhereMissing(const QString& appDir);

// The application's font: Noto Sans at 9 points. Set as the font of every widget class, so that no
// platform's own choice for a kind of widget (Windows gives lists its icon-title font) takes over.
QFont applicationFont();

} // namespace designfonts
