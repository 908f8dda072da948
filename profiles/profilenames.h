// How profile names meet the names that already stand in the profile selector, and how a chosen
// executable's path becomes the file name a profile is bound to.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace profilenames
{

// The index of the last text equal to name, letter case counting, or -1. The selector's texts include
// "Add profile" and the empty separator, so those names count as taken too.
int findName(const QStringList& texts, const QString& name);

// The name an imported profile is stored under: name itself, or, when a text equals it, name followed
// by now as " dd.MM.yyyy hh:mm:ss". The suffixed name is not checked again.
QString uniqueName(const QString& name, const QStringList& texts, const QDateTime& now);

// The file name suggested for exporting a profile of that name: every character that cannot stand
// in a file name on one of the systems a profile file may travel to (/ \ : * ? " < > | and control
// characters) becomes "_", and the dots and blanks Windows drops at a name's end go.
QString fileNameFor(const QString& name);

// The part of a path after its last "/" and then after its last "\": a profile is bound to its
// application by file name alone, whichever separators the path used.
QString bareFileName(const QString& path);

} // namespace profilenames
