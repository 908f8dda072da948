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

// Why a profile cannot be written so that read() gives it back as it is.
enum class Unwritable {
    None,
    LineBreak,   // a value holds a line break (LF, CR): it would split into two lines
    Control,     // a value holds a control character other than TAB (U+0085 among them), or half a
                 // surrogate pair: read() refuses such a file
    LeadingMark, // the name starts with U+FEFF, which read() takes for a byte-order mark and drops
    TooLarge,    // the file would be larger than kMaxHead bytes
};

// Whether contents can be written so that read() gives them back equal.
Unwritable checkWritable(const Contents& contents);

// Writes the three lines without a byte-order mark, in text mode (CR LF on Windows). The file is
// replaced only once everything is written, so a failed write leaves an earlier file as it was; a file
// that nobody may write is never replaced. True when the file now holds the profile; contents that
// checkWritable refuses are not written.
bool write(const QString& path, const Contents& contents);

// Writes text in UTF-8 the same careful way.
bool writeText(const QString& path, const QString& text);

// Why a file was not read as a profile.
enum class Fault {
    None,
    Unreadable,     // it cannot be opened or read, or it is a folder
    TooLarge,       // its lines do not end within the first kMaxHead bytes
    NotProfileFile, // no text at all, ill-formed text, or a control character in its lines
    BadLevels,      // its third line is not eleven levels from 0 to 24
};

// Reads the three lines. A byte-order mark names the encoding (UTF-8, UTF-16 or UTF-32), otherwise
// the text is UTF-8; lines end with LF, CR LF or CR; what follows the third line is ignored and a
// missing line reads as empty text. Byte-order marks at the start of the name are dropped, however
// many there are. Nothing, with the reason in fault when given: the file cannot be read, its lines
// do not end within the first kMaxHead bytes, or it cannot be a profile file because it holds no
// text at all or its lines hold a control character other than TAB (a NUL, binary data) or text that
// its encoding cannot carry (a byte that is not UTF-8, an unpaired UTF-16 surrogate, a UTF-32 code
// beyond U+10FFFF).
// The third line holds the levels as the sliders show them: eleven whole numbers from 0 to 24,
// separated by commas (blanks around a number are dropped). A file whose third line holds anything
// else is refused, since the sound would then differ from what the sliders show; a missing or empty
// third line reads as the flat levels, which the sliders show for a profile without levels.
std::optional<Contents> read(const QString& path, Fault* fault = nullptr);

} // namespace profilefile
