// The ".eqp" profile file: three text lines in UTF-8, the profile's name, the executable it is bound
// to (empty for a standard profile) and its eq text, each line ended by a line break.
#pragma once

#include <QString>

#include <optional>

namespace profilefile
{

struct Contents {
    QString name;
    QString exe;
    QString eq;
};

// Only this much of a file is ever read: a profile file's three lines are a few hundred bytes.
constexpr qint64 kMaxHead = 64 * 1024;

// Writes the three lines without a byte-order mark, in text mode (CR LF on Windows). The file is
// replaced only once everything is written, so a failed write leaves an earlier file as it was; a file
// that nobody may write is never replaced. True when the file now holds the profile.
bool write(const QString& path, const Contents& contents);

// Reads the three lines. A byte-order mark names the encoding (UTF-8, UTF-16 or UTF-32), otherwise
// the text is UTF-8; lines end with LF, CR LF or CR; what follows the third line is ignored and a
// missing line reads as empty text. Nothing: the file cannot be opened, or cannot be a profile file,
// because it holds no text at all, its lines do not end within the first kMaxHead bytes, or they
// hold a control character (a NUL, a byte that is not UTF-8, binary data).
std::optional<Contents> read(const QString& path);

} // namespace profilefile
