#include "profiles/profilefile.h"

#include "store/eqtext.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCodec>
#include <QtEndian>

#include <algorithm>

namespace profilefile
{
namespace
{

// The file's own marks, not what the current user may do: an administrator may write anything.
constexpr QFileDevice::Permissions kAnyWrite =
    QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

// The MIB numbers of the UTF-32 codecs; the byte-order mark that chose one tells its byte order.
constexpr int kUtf32Be = 1018;
constexpr int kUtf32Le = 1019;
constexpr int kUtf32 = 1017;

// UTF-32 units no text can hold (beyond U+10FFFF, or a surrogate) set to zero: the UTF-32 decoder
// would turn them into other characters.
void blankInvalidUtf32(QByteArray& head, bool bigEndian)
{
    auto* bytes = reinterpret_cast<uchar*>(head.data());
    for (int i = 0; i + 4 <= head.size(); i += 4) {
        const quint32 code =
            bigEndian ? qFromBigEndian<quint32>(bytes + i) : qFromLittleEndian<quint32>(bytes + i);
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            std::fill(bytes + i, bytes + i + 4, uchar(0));
    }
}

// Surrogates that are not one half of a pair (the UTF-16 decoder passes them on) set to NUL.
void blankUnpairedSurrogates(QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar(0);
    }
}

// The head decoded as its byte-order mark says, UTF-8 without one, without any marks before the name.
// Whatever does not decode to well-formed text becomes NUL characters, so that the control-character
// test below catches it.
QString decode(QByteArray head)
{
    QTextCodec* codec = QTextCodec::codecForUtfText(head, QTextCodec::codecForName("UTF-8"));
    const int mib = codec->mibEnum();
    if (mib == kUtf32Be || mib == kUtf32Le || mib == kUtf32)
        blankInvalidUtf32(head, head.startsWith(QByteArray("\0\0\xFE\xFF", 4)));
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    QString text = codec->toUnicode(head.constData(), head.size(), &state);
    blankUnpairedSurrogates(text);
    int marks = 0;
    while (marks < text.size() && text[marks] == QChar::ByteOrderMark)
        ++marks;
    return text.mid(marks);
}

bool hasControl(const QString& value)
{
    for (const QChar c : value)
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\t'))
            return true;
    return false;
}

// The levels of a level line as the program stores them, or nothing when it is not eleven whole
// numbers from 0 to 24.
std::optional<QString> levels(const QString& line)
{
    if (line.trimmed().isEmpty())
        return QString::fromLatin1(eqtext::kFlat);
    const QVector<QStringRef> parts = line.splitRef(QLatin1Char(','));
    if (parts.size() != eqtext::kValues)
        return std::nullopt;
    eqtext::Positions positions{};
    for (int i = 0; i < eqtext::kValues; ++i) {
        const QStringRef part = parts[i].trimmed();
        if (part.isEmpty() || part.size() > 9 ||
            !std::all_of(part.begin(), part.end(), [](QChar c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        positions[i] = part.toInt();
        if (positions[i] > eqtext::kTop)
            return std::nullopt;
    }
    return eqtext::fromPositions(positions);
}

std::optional<Contents> fail(Fault* fault, Fault why)
{
    if (fault)
        *fault = why;
    return std::nullopt;
}

#ifdef Q_OS_WIN
constexpr int kLineEnd = 2; // text mode writes CR LF
#else
constexpr int kLineEnd = 1;
#endif

} // namespace

Unwritable checkWritable(const Contents& contents)
{
    qint64 size = 0;
    for (const QString* value : {&contents.name, &contents.exe, &contents.eq}) {
        for (int i = 0; i < value->size(); ++i) {
            const QChar c = value->at(i);
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                return Unwritable::LineBreak;
            if (c.isHighSurrogate() && i + 1 < value->size() && value->at(i + 1).isLowSurrogate())
                ++i;
            else if (c.isSurrogate() || (c.category() == QChar::Other_Control && c != QLatin1Char('\t')))
                return Unwritable::Control;
        }
        size += value->toUtf8().size() + kLineEnd;
    }
    if (contents.name.startsWith(QChar::ByteOrderMark))
        return Unwritable::LeadingMark;
    if (size > kMaxHead)
        return Unwritable::TooLarge;
    return Unwritable::None;
}

bool write(const QString& path, const Contents& contents)
{
    if (checkWritable(contents) != Unwritable::None)
        return false;
    return writeText(path, contents.name + QLatin1Char('\n') + contents.exe + QLatin1Char('\n') +
                               contents.eq + QLatin1Char('\n'));
}

bool writeText(const QString& path, const QString& text)
{
    const QFileInfo target(path);
    if (target.exists() && !(target.permissions() & kAnyWrite))
        return false; // marked read-only: not even an administrator's export replaces it
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<Contents> read(const QString& path, Fault* fault)
{
    if (fault)
        *fault = Fault::None;
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return fail(fault, Fault::Unreadable);
    const QByteArray head = file.read(kMaxHead);
    if (file.error() != QFileDevice::NoError)
        return fail(fault, Fault::Unreadable);
    const bool whole = head.size() < kMaxHead || file.atEnd();
    const QString text = decode(head);
    if (text.isEmpty())
        return fail(fault, Fault::NotProfileFile);

    QString lines[3];
    int pos = 0;
    for (QString& line : lines) {
        if (pos >= text.size()) {
            if (!whole)
                return fail(fault, Fault::TooLarge); // the line begins beyond what is read
            break;                                   // the file has fewer lines: the rest are empty
        }
        int end = pos;
        while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
            ++end;
        if (end == text.size() && !whole)
            return fail(fault, Fault::TooLarge); // the line goes on beyond what is read
        line = text.mid(pos, end - pos);
        if (hasControl(line))
            return fail(fault, Fault::NotProfileFile);
        pos = end + 1;
        if (end + 1 < text.size() && text[end] == QLatin1Char('\r') && text[end + 1] == QLatin1Char('\n'))
            ++pos;
    }
    const std::optional<QString> eq = levels(lines[2]);
    if (!eq)
        return fail(fault, Fault::BadLevels);
    return Contents{lines[0], lines[1], *eq};
}

} // namespace profilefile
