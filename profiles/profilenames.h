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

// The name an imported profile is stored under, one no text equals: name itself, or else name followed
// by now as " dd.MM.yyyy hh:mm:ss", and when that is taken too (two files of one name imported within
// a second), followed further by " (2)", " (3)" and so on.
QString uniqueName(const QString& name, const QStringList& texts, const QDateTime& now);

// The longest file name, in UTF-8 bytes and in UTF-16 code units, that the file systems a profile file
// may travel to take.
constexpr int kMaxFileName = 255;

// The file name suggested for exporting a profile of that name, ending in "." and suffix: every
// character that cannot stand in a file name on one of the systems a profile file may travel to
// (/ \ : * ? " < > | and control characters) becomes "_", the dots and blanks Windows drops at a name's
// end go, and a long name is cut so that the whole file name fits room (at most kMaxFileName). Empty
// text when nothing of the name is left.
QString fileNameFor(const QString& name, const QString& suffix, int room = kMaxFileName);

// How long a file name in folder may be: kMaxFileName, and on Windows, where a whole path holds at most
// 259 characters, no more than the folder leaves.
int fileNameRoom(const QString& folder);

// The part of a path after its last "/" and then after its last "\": a profile is bound to its
// application by file name alone, whichever separators the path used.
QString bareFileName(const QString& path);

} // namespace profilenames
