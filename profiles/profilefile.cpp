#include "profiles/profilefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCodec>

namespace profilefile
{
namespace
{

// The file's own marks, not what the current user may do: an administrator may write anything.
constexpr QFileDevice::Permissions kAnyWrite =
    QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

// The head decoded as its byte-order mark says, UTF-8 without one. Bytes that do not decode become
// NUL characters, so that the control-character test below catches them too.
QString decode(const QByteArray& head)
{
    QTextCodec* codec = QTextCodec::codecForUtfText(head, QTextCodec::codecForName("UTF-8"));
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    QString text = codec->toUnicode(head.constData(), head.size(), &state);
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    return text;
}

bool hasControl(const QString& value)
{
    for (const QChar c : value)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

} // namespace

bool write(const QString& path, const Contents& contents)
{
    const QFileInfo target(path);
    if (target.exists() && !(target.permissions() & kAnyWrite))
        return false; // marked read-only: not even an administrator's export replaces it
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QByteArray bytes = (contents.name + QLatin1Char('\n') + contents.exe + QLatin1Char('\n') +
                              contents.eq + QLatin1Char('\n'))
                                 .toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<Contents> read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(kMaxHead);
    const bool whole = head.size() < kMaxHead || file.atEnd();
    const QString text = decode(head);
    if (text.isEmpty())
        return std::nullopt;

    QString lines[3];
    int pos = 0;
    for (QString& line : lines) {
        if (pos >= text.size()) {
            if (!whole)
                return std::nullopt; // the line begins beyond what is read
            break;                   // the file has fewer lines: the rest are empty
        }
        int end = pos;
        while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
            ++end;
        if (end == text.size() && !whole)
            return std::nullopt; // the line goes on beyond what is read
        line = text.mid(pos, end - pos);
        if (hasControl(line))
            return std::nullopt;
        pos = end + 1;
        if (end + 1 < text.size() && text[end] == QLatin1Char('\r') && text[end + 1] == QLatin1Char('\n'))
            ++pos;
    }
    return Contents{lines[0], lines[1], lines[2]};
}

} // namespace profilefile
