// Other equalizers' presets: reading their syntax, their response, and fitting the sliders to them.
#include "eqpfiles.h"
#include "profiles/presetfile.h"
#include "profiles/presetfit.h"
#include "profiles/profileimport.h"

#include <QtTest>

#include <cmath>

namespace
{

// A preset's filters in short: "PK 1000 -3.2 Q1.41", "LS 105 6.5 Q0.7", "PK 1000 3 BW1".
QString summary(const presetfile::Preset& preset)
{
    // Each parametric filter becomes one entry, then each GraphicEQ line one more, so a row's
    // expected text lists the filters in stored order before any graphic line.
    QStringList out;
    for (const presetfile::Filter& f : preset.filters) {
        // Any kind that is neither Peak nor LowShelf prints as HS.
        const char* kind = f.kind == presetfile::Filter::Kind::Peak       ? "PK"
                           : f.kind == presetfile::Filter::Kind::LowShelf ? "LS"
                                                                          : "HS";
        // Bandwidth is shown when it is above zero; otherwise Q is shown rounded to three
        // decimals. A stored Q of 0.70710… gives round(707.10…) / 1000 = 0.707, the text that the
        // LS and HS rows without a Q expect.
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(QLatin1String(kind))
                   .arg(f.hz)
                   .arg(f.gainDb)
                   .arg(f.bandwidthOct > 0 ? QStringLiteral("BW%1").arg(f.bandwidthOct)
                                           : QStringLiteral("Q%1").arg(std::round(f.q * 1000) / 1000));
    }
    // Points print in the order the preset stores them, and the out-of-order GraphicEQ row expects
    // them ascending by frequency.
    for (const auto& points : preset.graphic) {
        QStringList p;
        for (const auto& [hz, db] : points)
            p << QStringLiteral("%1 %2").arg(hz).arg(db);
        out << QStringLiteral("G ") + p.join(QStringLiteral("; "));
    }
    // A preset with neither filters nor graphic lines gives an empty string, which the data rows
    // write as "".
    return out.join(QStringLiteral(" | "));
}

QString examplesFolder()
{
    // KVOR_EXAMPLES has to expand to a string literal for QStringLiteral. The folder it names may
    // be absent, which fitExamples_data and fitExamples both check.
    return QStringLiteral(KVOR_EXAMPLES);
}

// The highest point of the played curve of positions, 20 Hz to 20 kHz.
double highestDb(const presetfit::Fitter& fitter, const presetfit::Positions& positions)
{
    // Dereferencing the result of max_element needs audibleFrequencies to yield at least one
    // frequency.
    const std::vector<double> db = fitter.playedDb(positions, presetfit::audibleFrequencies());
    return *std::max_element(db.begin(), db.end());
}

} // namespace

// Each slot with a _data twin runs once per row that the twin adds, and fetches that row's columns
// by name.
class TestPresetImport : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void looksLikePreset_data();
    void looksLikePreset();
    void response_data();
    void response();
    void hostileFiles();
    void profileName_data();
    void profileName();
    void fitExamples_data();
    void fitExamples();
    void fitKnownSettings_data();
    void fitKnownSettings();

private:
    // One EqpFiles serves every test function: hostileFiles and fitKnownSettings take their paths,
    // written files and folder from it.
    EqpFiles files;
};

// The columns are the text to parse, the summed preamp, the summary() of what was kept, the
// commands and filter types skipped, and the comma-joined numbers of the refused lines, counted
// from 1.
void TestPresetImport::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("preamp");
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QStringList>("skipped");
    QTest::addColumn<QString>("badLines");

    // LSC and HSC read as the two shelves, and Q 0.70 prints as 0.7.
    QTest::newRow("AutoEq parametric")
        << "Preamp: -6.3 dB\n"
           "Filter 1: ON LSC Fc 105 Hz Gain 6.5 dB Q 0.70\n"
           "Filter 2: ON PK Fc 125 Hz Gain -2.7 dB Q 0.55\n"
           "Filter 3: ON HSC Fc 10000 Hz Gain -3.1 dB Q 0.70\n"
        << -6.3 << "LS 105 6.5 Q0.7 | PK 125 -2.7 Q0.55 | HS 10000 -3.1 Q0.7" << QStringList() << "";
    // All of these parse: keywords in any case, CRLF and blank lines, a filter with no number or
    // with one out of sequence, missing Hz and dB units, and PEQ as a peak.
    QTest::newRow("any case, runs of blanks, no number, PEQ")
        << "preamp:-2 DB\n\n  filter:   on   peq  fc 1000 hz   gain 3 db  q 2\r\nFILTER 7: ON pk FC 50 GAIN "
           "-1 Q 1\n"
        << -2.0 << "PK 1000 3 Q2 | PK 50 -1 Q1" << QStringList() << "";
    // Each Preamp adds to the total, so -3 + -1.5 = -4.5. A # comments out the rest of its line,
    // including a whole filter.
    QTest::newRow("preamps add up, comments") << "# a comment\nPreamp: -3 dB # first\nPreamp: -1.5 dB\n"
                                                 "#Filter 1: ON PK Fc 100 Hz Gain 9 dB Q 1\n"
                                              << -4.5 << "" << QStringList() << "";
    // BW Oct keeps the bandwidth in place of a Q. LS and HS with no Q get the fixed slope that
    // prints as Q 0.707.
    QTest::newRow("BW Oct, LS and HS of fixed slope")
        << "Filter 1: ON PK Fc 1000 Hz Gain 3 dB BW Oct 1\nFilter 2: ON LS Fc 100 Hz Gain 4 dB\n"
           "Filter 3: ON HS Fc 8000 Hz Gain -2 dB\n"
        << 0.0 << "PK 1000 3 BW1 | LS 100 4 Q0.707 | HS 8000 -2 Q0.707" << QStringList() << "";
    // An OFF filter is not kept, not skipped and not counted as a bad line.
    QTest::newRow("OFF filters left out")
        << "Filter 1: OFF PK Fc 1000 Hz Gain 3 dB Q 1\nFilter 2: ON PK Fc 200 Hz Gain 1 dB Q 1\n"
        << 0.0 << "PK 200 1 Q1" << QStringList() << "";
    // Points are stored sorted by frequency: 20, 100, 1000.
    QTest::newRow("GraphicEQ, out of order") << "GraphicEQ: 20 -0.2; 1000 -3; 100 -1.5;\n"
                                             << 0.0 << "G 20 -0.2; 100 -1.5; 1000 -3" << QStringList() << "";
    // Each unsupported command or filter type is named once, in first-seen order: the second
    // Channel line adds nothing, and hp is listed as HP. The Preamp among them still counts.
    QTest::newRow("what sliders cannot follow")
        << "Device: Speakers\nChannel: L\nFilter 1: ON LP Fc 100 Hz\nFilter 2: ON hp Fc 20 Hz Q 0.7\n"
           "Filter 3: ON BP Fc 1000 Hz BW Oct 1\nFilter 4: ON NO Fc 50 Hz\nFilter 5: ON AP Fc 500 Hz\n"
           "Include: other.txt\nConvolution: room.wav\nchannel: R\nEval: x = 1\nPreamp: -1 dB\n"
        << -1.0 << ""
        << QStringList{"Device", "Channel", "LP", "HP", "BP", "NO", "AP", "Include", "Convolution", "Eval"}
        << "";
    QTest::newRow("impossible values")
        << "Filter 1: ON PK Fc 0 Hz Gain 3 dB Q 1\nFilter 2: ON PK Fc 24000 Hz Gain 3 dB Q 1\n"
           "Filter 3: ON PK Fc 1000 Hz Gain 3 dB Q 0\nFilter 4: ON PK Fc nan Hz Gain 3 dB Q 1\n"
           "Filter 5: ON PK Fc 1000 Hz Gain 1e9 dB Q 1\nFilter 6: ON PK Fc 1000 Hz Gain -1e9 dB Q 1e-9\n"
           "Filter 7: ON PK Fc 1000 Hz Gain 3 dB\nFilter 8: ON PK Fc 1000 Hz Gain 3 dB Q 1 extra\n"
           "Preamp: loud\nGraphicEQ: 20 1; 0 2\nGraphicEQ: inf 1\nFilter 9: ON PK Fc -5 Hz Gain 1 dB Q 1\n"
           "Filter 10: ON PK Fc 1000 Hz Gain 1 dB BW Oct 0\nFilter 11: ON\nPreamp: 1e300 dB\njust words\n"
           "Filter 12: ON PK Fc 4e-324 Hz Gain 1 dB BW Oct 1\n"
        << 30.0 << "PK 1000 30 Q1 | PK 1000 -30 Q0.01" << QStringList()
        << "1,2,3,4,7,8,9,10,11,12,13,14,16,17";
}

void TestPresetImport::parse()
{
    QFETCH(QString, text);
    // Starting from TooLarge makes the check below prove that a successful parse writes None into
    // the fault.
    presetfile::Fault fault = presetfile::Fault::TooLarge;
    const std::optional<presetfile::Preset> preset = presetfile::parse(text, &fault);
    QVERIFY(preset);
    QCOMPARE(fault, presetfile::Fault::None);
    QFETCH(double, preamp);
    QCOMPARE(preset->preampDb, preamp);
    QTEST(summary(*preset), "filters");
    QTEST(preset->skipped, "skipped");
    QStringList lines;
    for (int line : preset->badLines)
        lines << QString::number(line);
    QTEST(lines.join(QLatin1Char(',')), "badLines");
}

void TestPresetImport::looksLikePreset_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("preset");

    // These are profile files as the rows show them: a name, a line for the executable (empty for
    // none), then eleven comma-separated positions. None of it is a preset.
    QTest::newRow("profile file") << "Rock\ngame.exe\n20,14,16,18,12,12,12,10,8,6,4\n" << false;
    // A profile named "Preamp: 3 dB" starts like a preset, so a known first command alone does not
    // decide. The line of comma numbers after it keeps the answer false.
    QTest::newRow("profile file named like a command") << "Preamp: 3 dB\n\n12,12,12,12,12,12,12,12,12,12,12\n"
                                                       << false;
    QTest::newRow("Preamp first") << "Preamp: -6.3 dB\nFilter 1: ON PK Fc 1 Hz Gain 1 dB Q 1\n" << true;
    // Comment and blank lines before the first command are passed over, and the keywords match in
    // any case.
    QTest::newRow("comment and blank lines first")
        << "# from AutoEq\n\n   \nfilter 1: on pk fc 100 hz gain 1 db q 1\n"
        << true;
    QTest::newRow("GraphicEQ") << "GraphicEQ: 20 -0.2; 21 -0.2" << true;
    QTest::newRow("Device first") << "Device: all\nPreamp: -1 dB\n" << true;
    // An unknown word before the first colon refuses the text, even though a Preamp line follows.
    QTest::newRow("plain text") << "Dear diary: today\nPreamp: 1 dB\n" << false;
    QTest::newRow("empty") << "" << false;
}

void TestPresetImport::looksLikePreset()
{
    QFETCH(QString, text);
    QTEST(presetfile::looksLikePreset(text), "preset");
}

void TestPresetImport::response_data()
{
    // Each row evaluates one preset at one frequency. The expected value is the sum of the preamp,
    // the filters and the graphic lines there.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("db");

    // A peak reaches its gain at its frequency; a shelf its gain far on its side, half of it at its
    // frequency, none far on the other side.
    const QString peak = QStringLiteral("Preamp: -2 dB\nFilter: ON PK Fc 1000 Hz Gain 6 dB Q 1.41\n");
    // The preamp of -2 plus the peak's 6 dB gives 4 at 1000 Hz; at 20 Hz only the preamp is left.
    QTest::newRow("peak at its frequency") << peak << 1000.0 << 4.0;
    QTest::newRow("peak far off") << peak << 20.0 << -2.0;
    const QString bw = QStringLiteral("Filter: ON PK Fc 2000 Hz Gain -5 dB BW Oct 2\n");
    QTest::newRow("peak by bandwidth") << bw << 2000.0 << -5.0;
    const QString low = QStringLiteral("Filter: ON LSC Fc 200 Hz Gain 8 dB Q 0.7\n");
    QTest::newRow("low shelf below") << low << 20.0 << 8.0;
    QTest::newRow("low shelf at its frequency") << low << 200.0 << 4.0;
    QTest::newRow("low shelf above") << low << 20000.0 << 0.0;
    // A shelf with no Q takes the default slope, and is still -3 dB, half of -6, at its frequency.
    const QString high = QStringLiteral("Filter: ON HS Fc 5000 Hz Gain -6 dB\n");
    QTest::newRow("high shelf above") << high << 23000.0 << -6.0;
    QTest::newRow("high shelf at its frequency") << high << 5000.0 << -3.0;
    // The two GraphicEQ lines add up, and the second, a single point, is 1 dB at every frequency.
    // 200 Hz lies halfway from 100 to 400 on a log scale, so the first line gives 0 + 6 / 2 = 3
    // and the sum is 4; at 1000 Hz the sum is -2 + 1 = -1. Below the first point and above the
    // last, the end values hold: 0 + 1 at 20 Hz and -2 + 1 at 15 kHz.
    const QString graphic = QStringLiteral("GraphicEQ: 100 0; 400 6; 1000 -2\nGraphicEQ: 10 1\n");
    QTest::newRow("graphic: halfway over log frequency") << graphic << 200.0 << 4.0;
    QTest::newRow("graphic: a point") << graphic << 1000.0 << -1.0;
    QTest::newRow("graphic: held below") << graphic << 20.0 << 1.0;
    QTest::newRow("graphic: held above") << graphic << 15000.0 << -1.0;
}

void TestPresetImport::response()
{
    QFETCH(QString, text);
    QFETCH(double, hz);
    QFETCH(double, db);
    const std::optional<presetfile::Preset> preset = presetfile::parse(text);
    QVERIFY(preset);
    // responseDb returns one value per frequency given, so this single-frequency list yields
    // exactly one value.
    const double got = presetfile::responseDb(*preset, {hz}).front();
    QVERIFY2(std::fabs(got - db) < 0.05, qPrintable(QStringLiteral("%1 dB").arg(got)));
}

// Files no preset is: each refused with its reason, bounded reading, nothing written.
void TestPresetImport::hostileFiles()
{
    // 50 << 20 is 52,428,800 bytes. The resize stretches the ten written bytes without adding a
    // newline, so the file is a single line that begins like a preset and must be refused as
    // TooLarge.
    const QString huge = files.path(QStringLiteral("huge.txt"));
    {
        QFile f(huge); // one line of 50 MB that starts as a preset
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Preamp: -1");
        QVERIFY(f.resize(50 << 20));
    }
    // One Preamp and 10,000 filters, one per line, which must be refused as TooMany.
    QByteArray many = "Preamp: -1 dB\n";
    for (int i = 0; i < 10000; ++i)
        many += "Filter: ON PK Fc 1000 Hz Gain 1 dB Q 1\n";
    const struct {
        QString path;
        presetfile::Fault fault;
    } cases[] = {
        {huge, presetfile::Fault::TooLarge},
        {files.file(many), presetfile::Fault::TooMany},
        {files.file("Channel: L\nFilter 1: ON LP Fc 100 Hz\n"), presetfile::Fault::NothingToFit},
        {files.file("# only a comment\n"), presetfile::Fault::NothingToFit},
        {files.path(QStringLiteral("missing.txt")), presetfile::Fault::Unreadable},
        {files.folder(), presetfile::Fault::Unreadable},
    };
    for (const auto& c : cases) {
        // Each case starts from None, so a matching fault proves that read wrote this reason as
        // well as returning no preset.
        presetfile::Fault fault = presetfile::Fault::None;
        QVERIFY(!presetfile::read(c.path, &fault));
        QCOMPARE(fault, c.fault);
    }

    // The most a file may stack up still gives sliders within their reach.
    QString stacked;
    // This builds kMaxFilters narrow peaks at Q 100, 23 Hz apart from 20 Hz, with gains
    // alternating between -1e9 and 1e9, which parse_data shows being clamped to ±30. A thousand
    // graphic lines with a 1e300 point at 1000 Hz follow. The fitter must still return positions
    // inside 0..24 and a finite deviation.
    for (int i = 0; i < presetfile::kMaxFilters; ++i)
        stacked += QStringLiteral("Filter: ON PK Fc %1 Hz Gain %2 dB Q 100\n")
                       .arg(20 + i * 23)
                       .arg(i % 2 ? 1e9 : -1e9);
    for (int i = 0; i < 1000; ++i)
        stacked += QStringLiteral("GraphicEQ: 1000 1e300; 2000 -30\n");
    const std::optional<presetfile::Preset> preset = presetfile::parse(stacked);
    QVERIFY(preset);
    const presetfit::Fit fit = presetfit::Fitter().fit(
        presetfile::responseDb(*preset, presetfit::fitFrequencies()), preset->preampDb);
    // Position 0 is the gain slider and the rest are the bands, all on the same 0 to 24 scale.
    for (int p : fit.positions)
        QVERIFY(p >= 0 && p <= 24);
    QVERIFY(std::isfinite(fit.deviationDb));
}

void TestPresetImport::profileName_data()
{
    // The rows take the name from the file name. Folders and only the last extension are removed,
    // so "v1.2 bass.txt" keeps its inner dot. A trailing ParametricEQ, GraphicEQ or FixedBandEQ,
    // in any case, is cut after its space, unless nothing would remain.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("AutoEq parametric") << "/x/HD 650 ParametricEQ.txt"
                                       << "HD 650";
    QTest::newRow("AutoEq graphic") << "C:/Users/a/7Hz Salnotes Zero GraphicEQ.txt"
                                    << "7Hz Salnotes Zero";
    QTest::newRow("AutoEq fixed bands, other case") << "IE 300 fixedbandeq.txt"
                                                    << "IE 300";
    QTest::newRow("plain") << "/etc/config.cfg"
                           << "config";
    QTest::newRow("dots") << "v1.2 bass.txt"
                          << "v1.2 bass";
    QTest::newRow("nothing but the suffix") << "/x/ParametricEQ.txt"
                                            << "ParametricEQ";
}

void TestPresetImport::profileName()
{
    QFETCH(QString, path);
    QTEST(presetfile::profileName(path), "name");
}

void TestPresetImport::fitExamples_data()
{
    QTest::addColumn<QString>("path");
    // This adds one row per .txt file in each subfolder, with subfolders taken by name. When the
    // folder is missing, a single empty row is added so that fitExamples runs once and reports the
    // skip.
    const QDir dir(examplesFolder());
    if (!dir.exists())
        QTest::newRow("no examples") << QString();
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        for (const QString& file : QDir(dir.filePath(sub)).entryList({QStringLiteral("*.txt")}, QDir::Files))
            QTest::newRow(qPrintable(file)) << dir.filePath(sub + QLatin1Char('/') + file);
}

// Every example is fitted within 0.1 dB of the best the sliders can do: of the best continuous band
// settings, which no integer setting can beat. The result never rises above 0 dB.
void TestPresetImport::fitExamples()
{
    if (!QDir(examplesFolder()).exists())
        QSKIP("the example presets are not beside the repository");
    QFETCH(QString, path);
    const std::optional<presetfile::Preset> preset = presetfile::read(path);
    QVERIFY(preset);
    // fit receives the preamp separately, besides a response that already includes it (see
    // response_data).
    const std::vector<double> target = presetfile::responseDb(*preset, presetfit::fitFrequencies());
    const presetfit::Fitter fitter;
    const presetfit::Fit fit = fitter.fit(target, preset->preampDb);

    // The best continuous setting: coordinate steps from the fit, halved down to 1/16 dB.
    BandGains best{};
    for (int i = 0; i < kBands; ++i)
        best[i] = fit.positions[i + 1] - 12;
    double bestDb = fitter.deviationDb(best, target);
    // The reported deviation must equal that of the integer band positions, computed through
    // deviationDb, within 1e-6.
    QVERIFY(std::fabs(fit.deviationDb - bestDb) < 1e-6);
    // Coordinate descent starting from the fit, at steps of 1, 1/2, 1/4, 1/8 and 1/16 dB. Every
    // band is tried one step down and one step up, and any improvement is kept. Sweeps repeat
    // until one changes nothing, and then the step halves.
    for (double step = 1; step >= 1.0 / 16; step /= 2)
        for (bool moved = true; moved;) {
            moved = false;
            for (int k = 0; k < kBands; ++k)
                for (double d : {-step, step}) {
                    BandGains s = best;
                    s[k] += d;
                    const double e = fitter.deviationDb(s, target);
                    // The 1e-9 margin keeps rounding noise from counting as a move and starting
                    // another sweep.
                    if (e < bestDb - 1e-9) {
                        bestDb = e;
                        best = s;
                        moved = true;
                    }
                }
        }
    // There are three bounds: within 0.1 dB of the continuous optimum, under 1 dB outright, and a
    // played curve that peaks no higher than 0.1 dB.
    QVERIFY2(fit.deviationDb - bestDb <= 0.1,
             qPrintable(QStringLiteral("fit %1 dB, best %2 dB").arg(fit.deviationDb).arg(bestDb)));
    QVERIFY2(fit.deviationDb < 1.0, qPrintable(QString::number(fit.deviationDb)));
    const double highest = highestDb(fitter, fit.positions);
    QVERIFY2(highest <= 0.1, qPrintable(QString::number(highest)));
}

void TestPresetImport::fitKnownSettings_data()
{
    // eq is a profile's comma-separated positions, gain slider first, with 12 as 0 dB. imported is
    // what fitting its exported preset must give back.
    QTest::addColumn<QString>("eq");
    QTest::addColumn<QString>("imported");

    QTest::newRow("flat") << "12,12,12,12,12,12,12,12,12,12,12"
                          << "12,12,12,12,12,12,12,12,12,12,12";
    QTest::newRow("bass cut") << "12,0,4,8,12,12,12,12,12,12,12"
                              << "12,0,4,8,12,12,12,12,12,12,12";
    QTest::newRow("boost with headroom") << "5,19,16,12,10,9,13,17,16,15,14"
                                         << "5,19,16,12,10,9,13,17,16,15,14";
    QTest::newRow("extremes, lowered") << "0,24,0,24,0,24,0,24,0,24,0"
                                       << "0,24,0,24,0,24,0,24,0,24,0";
    // The second entry, the first band, at 16 lifts the curve 4 dB above 0, so the gain slider
    // drops by the same 4 positions, from 12 to 8, while the bands stay as they are.
    QTest::newRow("above 0 dB: the gain comes down") << "12,16,12,12,12,12,12,12,12,12,12"
                                                     << "8,16,12,12,12,12,12,12,12,12,12";
    // 30 is clamped to 24, x reads as 0, and the missing bands are filled with 12.
    QTest::newRow("odd text, as the engine reads it") << "12,30,x,12"
                                                      << "0,24,0,12,12,12,12,12,12,12,12";
}

// A profile exported as a preset and imported again keeps its positions (the gain slider lowered
// where the profile rose above 0 dB).
void TestPresetImport::fitKnownSettings()
{
    QFETCH(QString, eq);
    const QString path = files.path(QStringLiteral("export.txt"));
    QFile f(path);
    // Truncate matters because every row writes the same export.txt; a shorter text would
    // otherwise leave the previous row's tail behind.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(profileimport::presetText(eq).toUtf8());
    f.close();
    const std::optional<presetfile::Preset> preset = presetfile::read(path);
    QVERIFY(preset);
    // An exported profile has to be read whole, with nothing skipped and no line refused.
    QVERIFY(preset->skipped.isEmpty() && preset->badLines.isEmpty());
    const presetfit::Fit fit = presetfit::Fitter().fit(
        presetfile::responseDb(*preset, presetfit::fitFrequencies()), preset->preampDb);
    QStringList positions;
    for (int p : fit.positions)
        positions << QString::number(p);
    QTEST(positions.join(QLatin1Char(',')), "imported");
    QVERIFY2(fit.deviationDb < 0.05, qPrintable(QString::number(fit.deviationDb)));
}

// Nothing here needs widgets, so the core application that QTEST_GUILESS_MAIN creates is enough.
QTEST_GUILESS_MAIN(TestPresetImport)
#include "test_preset_import.moc"
