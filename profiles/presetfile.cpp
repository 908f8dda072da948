/*
 * Reads presets written in the shared equalizer text syntax and turns them into a response curve.
 * read() caps and decodes the file's bytes and hands the text to parse(). parse() splits the text
 * into lines, drops comments, classifies each line by command() and fills a Preset, noting
 * unreadable line numbers and commands it cannot follow. responseDb() then sums the preamp, each
 * filter as a cookbook biquad and each GraphicEQ line interpolated over log frequency.
 * looksLikePreset() judges only the first meaningful line, and write() produces text that parse()
 * reads back.
 */
#include "profiles/presetfile.h"

#include "eq_design.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextCodec>

#include <algorithm>
#include <cmath>

namespace presetfile
{
namespace
{

constexpr double kPi = 3.14159265358979323846;
// Q is held within these bounds: beyond them a filter is a broadband gain or a single line.
constexpr double kMinQ = 0.01;
constexpr double kMaxQ = 1000;
// Only an upper cap: parseFilter separately refuses a width of 0 or below.
constexpr double kMaxBandwidthOct = 20;
// Filters below this frequency are not taken (nothing is heard there), nor are GraphicEQ points.
constexpr double kLowestHz = 1;
// However many filters and GraphicEQ lines a file stacks up, its response is held within this.
constexpr double kMaxResponseDb = 200;

// The commands a preset may start with, and how the notice names those the sliders cannot follow.
const QStringList& unfollowedCommands()
{
    // These spellings are what a preset's skipped list shows; parse matches commands against them
    // case-insensitively, so "CHANNEL:" is reported as "Channel".
    static const QStringList names{QStringLiteral("Channel"), QStringLiteral("Device"),
                                   QStringLiteral("Include"), QStringLiteral("Convolution")};
    return names;
}

// A line's command: the word before its first ":", and the text after it. Nothing for a line without
// one. "Filter 3: ON PK …" gives "filter" (the number is dropped).
struct Command {
    QString word;     // as written
    QString key;      // in lower case
    QString argument; // after the ":", blanks simplified
};

// Only the first ":" splits, so the argument may hold more colons. A second word before it must be
// an integer and the first word "Filter". So "Filter 3:" is taken, while "Preamp 2:", "Filter x:"
// and "Filter 3 a:" give nothing.
std::optional<Command> command(const QString& line)
{
    const int colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    const QStringList head = line.left(colon).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (head.isEmpty() || head.size() > 2)
        return std::nullopt;
    Command c{head[0], head[0].toLower(), line.mid(colon + 1).simplified()};
    if (head.size() == 2) {
        bool numbered = false;
        head[1].toInt(&numbered);
        if (!numbered || c.key != QLatin1String("filter"))
            return std::nullopt;
    }
    return c;
}

// The line without its comment.
QString stripComment(const QString& line)
{
    // Everything from the first "#" is dropped, also a "#" inside an argument.
    const int hash = line.indexOf(QLatin1Char('#'));
    return hash < 0 ? line : line.left(hash);
}

// Besides text that is no number, an infinite or NaN result is refused, so later sums only see
// finite values.
bool number(const QString& text, double* value)
{
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok && std::isfinite(*value);
}

double clampGain(double db)
{
    // E.g. 45 dB is taken as 30 dB and -50 dB as -30 dB.
    return std::clamp(db, -kMaxGainDb, kMaxGainDb);
}

// The text of a file, decoded as its byte-order mark says, UTF-8 without one, without the marks.
QString decode(const QByteArray& bytes)
{
    // A UTF-16 or UTF-32 byte-order mark picks that codec; otherwise UTF-8 is used.
    QTextCodec* codec = QTextCodec::codecForUtfText(bytes, QTextCodec::codecForName("UTF-8"));
    QString text = codec->toUnicode(bytes);
    // Any run of leading U+FEFF characters that decoding leaves is removed, so the first command
    // word is matched cleanly.
    int marks = 0;
    while (marks < text.size() && text[marks] == QChar::ByteOrderMark)
        ++marks;
    return text.mid(marks);
}

QStringList splitLines(const QString& text)
{
    // "\r\n" comes first in the alternation, so a CRLF counts as one break and the line numbers in
    // badLines stay right.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

// What a filter line holds; false when it is not a filter line that can be read.
enum class FilterLine { Followed, Off, Unfollowed, Bad };

// OFF returns before anything else is checked, and an unknown type returns Unfollowed before its
// values are read. The type is kept upper-cased and cut to 12 characters for the skipped list.
// Keyword pairs may come in any order; a repeated one overrides the earlier one, and Q and BW Oct
// override each other.
FilterLine parseFilter(const QString& argument, Filter* filter, QString* type)
{
    const QStringList tokens = argument.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int i = 0;
    if (i < tokens.size() && tokens[i].compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
        return FilterLine::Off;
    if (i < tokens.size() && tokens[i].compare(QLatin1String("on"), Qt::CaseInsensitive) == 0)
        ++i;
    if (i >= tokens.size())
        return FilterLine::Bad;
    *type = tokens[i++].toUpper().left(12);
    if (*type == QLatin1String("PK") || *type == QLatin1String("PEQ"))
        filter->kind = Filter::Kind::Peak;
    else if (*type == QLatin1String("LS") || *type == QLatin1String("LSC"))
        filter->kind = Filter::Kind::LowShelf;
    else if (*type == QLatin1String("HS") || *type == QLatin1String("HSC"))
        filter->kind = Filter::Kind::HighShelf;
    else
        return FilterLine::Unfollowed;

    bool hasFc = false, hasGain = false, hasWidth = false;
    auto is = [&tokens](int at, const char* word) {
        return at < tokens.size() && tokens[at].compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    while (i < tokens.size()) {
        double value = 0;
        if (is(i, "fc") && i + 1 < tokens.size() && number(tokens[i + 1], &value)) {
            filter->hz = value;
            hasFc = true;
            // The unit word is optional: "Fc 1000 Hz" uses three tokens, "Fc 1000" two.
            i += is(i + 2, "hz") ? 3 : 2;
        } else if (is(i, "gain") && i + 1 < tokens.size() && number(tokens[i + 1], &value)) {
            filter->gainDb = clampGain(value);
            hasGain = true;
            i += is(i + 2, "db") ? 3 : 2;
        } else if (is(i, "q") && i + 1 < tokens.size() && number(tokens[i + 1], &value)) {
            // A Q of 0 or below makes the whole line bad; a very large one is taken as kMaxQ.
            if (!(value > 0))
                return FilterLine::Bad;
            filter->q = std::clamp(value, kMinQ, kMaxQ);
            // The last of Q and BW Oct wins, because cookbook uses the bandwidth whenever it is
            // above 0.
            filter->bandwidthOct = 0;
            hasWidth = true;
            i += 2;
        } else if (is(i, "bw") && is(i + 1, "oct") && i + 2 < tokens.size() &&
                   number(tokens[i + 2], &value)) {
            if (!(value > 0))
                return FilterLine::Bad;
            filter->bandwidthOct = std::min(value, kMaxBandwidthOct);
            hasWidth = true;
            i += 3;
        } else {
            return FilterLine::Bad;
        }
    }
    // Shelves need no width; they keep Filter's default q.
    if (!hasFc || !hasGain || (filter->kind == Filter::Kind::Peak && !hasWidth))
        return FilterLine::Bad;
    // At kSampleRate 48000 a frequency must lie in [1 Hz, 24000 Hz).
    if (!(filter->hz >= kLowestHz) || filter->hz >= kSampleRate / 2)
        return FilterLine::Bad; // no filter at 0 Hz or at or beyond the Nyquist frequency
    return FilterLine::Followed;
}

// One bad point (not exactly "Hz dB", not a number, below 1 Hz) makes the whole line bad. A stable
// sort keeps points of equal frequency in file order, which graphicDb relies on. "GraphicEQ:" with
// no points is bad too.
bool parseGraphic(const QString& argument, std::vector<std::pair<double, double>>* points)
{
    for (const QString& point : argument.split(QLatin1Char(';'))) {
        const QStringList pair = point.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (pair.isEmpty())
            continue; // a trailing ";"
        double hz = 0, db = 0;
        if (pair.size() != 2 || !number(pair[0], &hz) || !number(pair[1], &db) || !(hz >= kLowestHz))
            return false;
        points->emplace_back(hz, clampGain(db));
    }
    std::stable_sort(points->begin(), points->end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return !points->empty();
}

Biquad cookbook(const Filter& f)
{
    // a is the amplitude root of the gain: +6 dB gives about 1.995 to the power 1/2, about 1.413.
    const double a = std::pow(10.0, f.gainDb / 40);
    const double w0 = 2 * kPi * f.hz / kSampleRate;
    const double c = std::cos(w0), sn = std::sin(w0);
    const double alpha =
        f.bandwidthOct > 0 ? sn * std::sinh(std::log(2.0) / 2 * f.bandwidthOct * w0 / sn) : sn / (2 * f.q);
    double b0, b1, b2, a0, a1, a2;
    if (f.kind == Filter::Kind::Peak) {
        b0 = 1 + alpha * a;
        b1 = -2 * c;
        b2 = 1 - alpha * a;
        a0 = 1 + alpha / a;
        a1 = -2 * c;
        a2 = 1 - alpha / a;
    } else {
        const double sa = 2 * std::sqrt(a) * alpha;
        // One set of formulas serves both shelves: sign is +1 for the low shelf and -1 for the
        // high one.
        const double sign = f.kind == Filter::Kind::LowShelf ? 1.0 : -1.0;
        b0 = a * ((a + 1) - sign * (a - 1) * c + sa);
        b1 = sign * 2 * a * ((a - 1) - sign * (a + 1) * c);
        b2 = a * ((a + 1) - sign * (a - 1) * c - sa);
        a0 = (a + 1) + sign * (a - 1) * c + sa;
        a1 = -sign * 2 * ((a - 1) + sign * (a + 1) * c);
        a2 = (a + 1) + sign * (a - 1) * c - sa;
    }
    Biquad s;
    // Dividing by a0 normalises the leading feedback coefficient to 1, so Biquad keeps no a0.
    s.b0 = b0 / a0;
    s.b1 = b1 / a0;
    s.b2 = b2 / a0;
    s.a1 = a1 / a0;
    s.a2 = a2 / a0;
    return s;
}

// The points must be non-empty and sorted by Hz, as parseGraphic ensures. Between 100 Hz at 0 dB
// and 1000 Hz at 10 dB, 316 Hz gives t = 0.5 and 5 dB.
double graphicDb(const std::vector<std::pair<double, double>>& points, double hz)
{
    if (hz <= points.front().first)
        return points.front().second;
    if (hz >= points.back().first)
        return points.back().second;
    const auto above = std::upper_bound(points.begin(), points.end(), hz,
                                        [](double f, const auto& point) { return f < point.first; });
    const auto below = above - 1;
    // above is strictly above hz and below is not, so the divisor is never log(1) even for
    // duplicate frequencies.
    const double t = std::log(hz / below->first) / std::log(above->first / below->first);
    return below->second + t * (above->second - below->second);
}

// A number as a preset writes it: at most two decimals, no trailing zeros, never "-0".
QString decimal(double value)
{
    // Adding 0.0 and the zero test turn a rounded -0 into 0. The regex strips the zeros after the
    // point, and the point too: 20 gives "20.00" and then "20", 1.5 gives "1.50" and then "1.5",
    // -0.004 gives "0".
    const double rounded = std::round(value * 100) / 100 + 0.0;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 2)
        .remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

} // namespace

bool looksLikePreset(const QString& text)
{
    // Only the same 64 KiB window that readHead returns is judged.
    const QStringList lines = splitLines(text.left(64 * 1024));
    // A profile file of this program: its third line holds the eleven slider positions.
    static const QRegularExpression eqText(QStringLiteral("^\\d+(,\\d+){10}$"));
    // lines[2] is the raw third line, blank lines included, and must match all of it.
    if (lines.size() >= 3 && eqText.match(lines[2]).hasMatch())
        return false;
    for (const QString& raw : lines) {
        const QString line = stripComment(raw).trimmed();
        if (line.isEmpty())
            continue;
        const std::optional<Command> c = command(line);
        if (!c)
            return false;
        static const QStringList starts{QStringLiteral("preamp"),     QStringLiteral("filter"),
                                        QStringLiteral("graphiceq"),  QStringLiteral("channel"),
                                        QStringLiteral("device"),     QStringLiteral("include"),
                                        QStringLiteral("convolution")};
        // The first line with content decides; no later line is looked at.
        return starts.contains(c->key);
    }
    return false;
}

std::optional<Preset> parse(const QString& text, Fault* fault)
{
    // Reset first, so a caller sees None on success.
    if (fault)
        *fault = Fault::None;
    Preset preset;
    bool shapes = false;
    int filters = 0;
    auto skip = [&preset](const QString& what) {
        if (!preset.skipped.contains(what))
            preset.skipped << what;
    };
    const QStringList lines = splitLines(text);
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = stripComment(lines[n]).trimmed();
        if (line.isEmpty())
            continue;
        const std::optional<Command> c = command(line);
        if (!c) {
            // Line numbers count from 1 and include blank and comment lines.
            preset.badLines << n + 1;
            continue;
        }
        if (c->key == QLatin1String("preamp")) {
            QStringList parts = c->argument.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (parts.size() == 2 && parts[1].compare(QLatin1String("db"), Qt::CaseInsensitive) == 0)
                parts.removeLast();
            double db = 0;
            if (parts.size() != 1 || !number(parts[0], &db)) {
                preset.badLines << n + 1;
                continue;
            }
            // Each value is clamped, then the running sum: -20 dB and then -20 dB give -30 dB.
            preset.preampDb = clampGain(preset.preampDb + clampGain(db));
            shapes = true;
        } else if (c->key == QLatin1String("filter")) {
            // Every filter line counts, OFF, unfollowed and bad ones too; the 1001st ends the
            // parse with no preset at all.
            if (++filters > kMaxFilters) {
                if (fault)
                    *fault = Fault::TooMany;
                return std::nullopt;
            }
            Filter filter;
            QString type;
            switch (parseFilter(c->argument, &filter, &type)) {
            case FilterLine::Followed:
                preset.filters.push_back(filter);
                shapes = true;
                break;
            case FilterLine::Off:
                break;
            case FilterLine::Unfollowed:
                skip(type);
                break;
            case FilterLine::Bad:
                preset.badLines << n + 1;
                break;
            }
        } else if (c->key == QLatin1String("graphiceq")) {
            std::vector<std::pair<double, double>> points;
            if (parseGraphic(c->argument, &points)) {
                preset.graphic.push_back(std::move(points));
                shapes = true;
            } else {
                preset.badLines << n + 1;
            }
        } else {
            // A known command is named in its listed spelling; any other command by its word as
            // written, cut to 24 characters.
            const int known = unfollowedCommands().indexOf(QRegularExpression(
                QRegularExpression::escape(c->word), QRegularExpression::CaseInsensitiveOption));
            skip(known >= 0 ? unfollowedCommands()[known] : c->word.left(24));
        }
    }
    // Skipped commands and bad lines alone do not make a preset.
    if (!shapes) {
        if (fault)
            *fault = Fault::NothingToFit;
        return std::nullopt;
    }
    return preset;
}

std::optional<Preset> read(const QString& path, Fault* fault)
{
    QFile file(path);
    // A directory is refused before an open is tried.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        if (fault)
            *fault = Fault::Unreadable;
        return std::nullopt;
    }
    // Reading one byte past the limit tells an oversized file apart without reading all of it; a
    // file of exactly kMaxBytes is taken.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxBytes) {
        if (fault)
            *fault = bytes.size() > kMaxBytes ? Fault::TooLarge : Fault::Unreadable;
        return std::nullopt;
    }
    return parse(decode(bytes), fault);
}

QString readHead(const QString& path)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return QString();
    // Read errors are not checked, so whatever was read is decoded.
    return decode(file.read(64 * 1024));
}

std::vector<double> responseDb(const Preset& preset, const std::vector<double>& hz)
{
    // Every frequency starts at the preamp; each filter and each GraphicEQ line then adds its
    // decibels.
    std::vector<double> db(hz.size(), preset.preampDb);
    for (const Filter& filter : preset.filters) {
        const Biquad s = cookbook(filter);
        for (std::size_t i = 0; i < hz.size(); ++i)
            db[i] += magnitudeDb(s, hz[i], kSampleRate);
    }
    for (const auto& points : preset.graphic)
        for (std::size_t i = 0; i < hz.size(); ++i)
            db[i] += graphicDb(points, hz[i]);
    // A sum that is not finite becomes 0 dB; any other is held within ±200 dB.
    for (double& d : db)
        d = std::isfinite(d) ? std::clamp(d, -kMaxResponseDb, kMaxResponseDb) : 0.0;
    return db;
}

QString profileName(const QString& path)
{
    const QFileInfo info(path);
    // completeBaseName drops only the last suffix, so "HD 650 ParametricEQ.txt" gives "HD 650
    // ParametricEQ" here.
    QString name = info.completeBaseName();
    for (const char* suffix : {" ParametricEQ", " GraphicEQ", " FixedBandEQ"})
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) {
            name.chop(int(qstrlen(suffix)));
            break;
        }
    name = name.trimmed();
    // A name left empty, as from " GraphicEQ.txt", falls back to the whole file name.
    return name.isEmpty() ? info.fileName() : name;
}

QString write(double preampDb, const std::vector<std::pair<double, double>>& points)
{
    QStringList graphic;
    // Each point is written as "Hz dB" with decimal(), so (1000, -3.25) gives "1000 -3.25"; points
    // are joined by "; ".
    for (const auto& [hz, db] : points)
        graphic << decimal(hz) + QLatin1Char(' ') + decimal(db);
    return QStringLiteral("Preamp: %1 dB\nGraphicEQ: %2\n")
        .arg(decimal(preampDb), graphic.join(QStringLiteral("; ")));
}

} // namespace presetfile
