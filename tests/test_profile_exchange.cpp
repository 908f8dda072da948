// Exporting the selected profile to a ".eqp" file and importing such files into the main window.
#include "eqfixture.h"
#include "eqpfiles.h"
#include "modal.h"
#include "profiles/filedialogs.h"
#include "profiles/presetfile.h"
#include "profiles/presetfit.h"
#include "profiles/profilefile.h"
#include "profiles/profilenames.h"

#include <QLabel>

#include <QRegularExpression>

namespace
{

// The same eleven levels twice: as bytes for the contents of profile files, and as text (kLoud)
// for the table rows and the eq column; kFlat puts every one of the eleven at 12.
const QByteArray kEq("20,14,16,18,12,12,12,10,8,6,4");
const QString kLoud = QString::fromLatin1(kEq);
const QString kFlat = QStringLiteral("12,12,12,12,12,12,12,12,12,12,12");
// The filter strings each chooser must be asked with. The test compares them whole, so any change
// to their wording or order fails roundTrip and exportPreset.
const QString kImportFilter =
    QStringLiteral("Profiles (*.eqp);;Equalizer presets (*.txt *.cfg);;All files (*)");
const QString kExportFilter = QStringLiteral("Profiles (*.eqp);;Equalizer preset (*.txt)");

// A file of that name in the folder, holding text.
QString writeFile(const EqpFiles& files, const QString& name, const QByteArray& text)
{
    // The bytes go in exactly as given, with no newline added and no encoding applied. A failed
    // open or a short write aborts the whole run, so no test reads a half-written file as if it
    // were hostile input.
    const QString path = files.path(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The eq text the sliders are fitted to for a preset file.
QString fittedEq(const QString& path)
{
    // The expected eq comes from the same read, response and fit steps that the import is meant to
    // use, not from hard-coded numbers. A preset that cannot be read gives an empty string, which
    // matches no stored row.
    const std::optional<presetfile::Preset> preset = presetfile::read(path);
    if (!preset)
        return QString();
    const presetfit::Fit fit = presetfit::Fitter().fit(
        presetfile::responseDb(*preset, presetfit::fitFrequencies()), preset->preampDb);
    return eqtext::fromPositions(fit.positions);
}

// The rows with an import's date suffix replaced by "<date>", when the suffix names a moment within
// [from, to].
QStringList markDates(const QStringList& rows, QDateTime from, const QDateTime& to)
{
    // The stamp an import appends to a clashing name: a space, then day, month, year and a time in
    // whole seconds. Only the first stamp in a row is considered.
    static const QRegularExpression suffix(
        QStringLiteral(" (\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d)"));
    // The stamp holds no milliseconds, so "from" is cut down to its whole second. Example: if the
    // import starts at 10:00:00.700 and stamps 10:00:00, the uncut bound would be later than the
    // stamp and the row would stay unmarked.
    from = from.addMSecs(-from.time().msec());
    QStringList out;
    for (QString row : rows) {
        const QRegularExpressionMatch match = suffix.match(row);
        const QDateTime at = QDateTime::fromString(match.captured(1), QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        // The whole match, leading space included, becomes "<date>". A stamped "Rock" therefore
        // reads "Rock<date>", and a counter after the stamp is kept, as in "Jazz<date> (2)". Rows
        // with no stamp, or with a stamp outside the window, pass through unchanged.
        if (match.hasMatch() && at >= from && at <= to)
            row.replace(match.capturedStart(), match.capturedLength(), QStringLiteral("<date>"));
        out << row;
    }
    return out;
}

int rowsWithNull()
{
    // Only name, exe and eq are checked; type is not. An invalid result (the query failed, for
    // example because no table exists) becomes -1, so it cannot pass for a count of zero.
    const QVariant count = EqFixture::scalar(
        QStringLiteral("SELECT COUNT(*) FROM profiles WHERE name IS NULL OR exe IS NULL OR eq IS NULL"));
    return count.isValid() ? count.toInt() : -1;
}

} // namespace

// Each test builds an EqFixture, seeds its profiles, and creates the window. It then queues the
// chooser's answers with FileDialogs and presses the export or import button. The checks read the
// questions the chooser was asked, the files on disk, the table rows and the selector.
class TestProfileExchange : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void exportFileName_data();
    void exportFileName();
    void exportedLevelsAreWhatTheSlidersShow_data();
    void exportedLevelsAreWhatTheSlidersShow();
    void profileFilesFolder();
    void import_data();
    void import();
    void importWithoutTable();
    void hostileFilesAmongGood();
    void cancelled();
    void importPresets();
    void exportPreset_data();
    void exportPreset();

private:
    // Imports the files with the import button, as the chooser returns them. The heading and message
    // of the notice that came up afterwards, or nothing.
    static QStringList importFiles(EqFixture& window, const QStringList& paths)
    {
        // One answer only: the whole list of paths, as a multi-file chooser returns them.
        FileDialogs::setNextAnswers({paths});
        QStringList notice;
        modal::Script script;
        // Any ActionDialog that opens has its title and text recorded and is then dismissed with
        // its cancel button. An import that needs no notice therefore returns an empty list.
        script.on(QStringLiteral("ActionDialog"), [&notice](QWidget* dialog) {
            notice << child<QLabel>(dialog, "label_title")->text()
                   << child<QLabel>(dialog, "label_text")->text();
            press(dialog, QStringLiteral("button_cancel"));
        });
        press(window.eq.get(), QStringLiteral("button_import"));
        // Any other window that came up is appended, so a surprise dialog shows in the caller's
        // comparison instead of passing unseen.
        if (!script.unexpected.isEmpty())
            notice << script.unexpected;
        return notice;
    }

    // The folder that the export and import files of these tests are written into and read from.
    EqpFiles eqp;
};

void TestProfileExchange::roundTrip()
{
    EqFixture window;
    EqFixture::seedProfiles({"Rock|game.exe|1|" + kLoud, "Jazz||0|" + kFlat});
    window.create();
    const QString path = eqp.path(QStringLiteral("rock.eqp"));
    FileDialogs::setNextAnswers({{path}});
    press(window.eq.get(), QStringLiteral("button_export"));

    // The chooser was asked once, for the export, with the profile's name as a file in the home
    // folder. No folder has been chosen yet.
    QList<FileDialogs::Question> asked = FileDialogs::questions();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].caption, QStringLiteral("Set file for export"));
    QCOMPARE(asked[0].path, QDir::home().filePath(QStringLiteral("Rock.eqp")));
    QCOMPARE(asked[0].filter, kExportFilter);
    QFile exported(path);
    QVERIFY(exported.open(QIODevice::ReadOnly | QIODevice::Text));
    // The profile file format: name, executable and levels, one per line, each line ending in a
    // newline.
    QCOMPARE(exported.readAll(), "Rock\ngame.exe\n" + kEq + "\n");

    // from and to bracket the import, so markDates accepts only stamps written during it.
    const QDateTime from = QDateTime::currentDateTime();
    QCOMPARE(importFiles(window, {path}), QStringList());
    const QDateTime to = QDateTime::currentDateTime();
    // This list holds only the import's question; the export's was taken by the earlier call.
    asked = FileDialogs::questions();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].caption, QStringLiteral("Select files for import"));
    QCOMPARE(asked[0].filter, kImportFilter);

    // The import does not replace the taken name "Rock". It adds a new row with a stamped name and
    // type 0, although the file came from a type 1 profile. Rows are listed in id order.
    QCOMPARE(markDates(EqFixture::profileRows(), from, to),
             QStringList({"Rock|game.exe|1|" + kLoud, "Jazz||0|" + kFlat, "Rock<date>|game.exe|0|" + kLoud}));
    // The selector lists names sorted, not in id order, and the applied profile stays current.
    QCOMPARE(markDates(window.names(), from, to), QStringList({"Jazz", "Rock", "Rock<date>"}));
    QCOMPARE(window.combo()->currentText(), QStringLiteral("Rock"));
}

// name is the stored profile name, suggested is the file name the chooser proposes, chosen is the
// answer given, and written is the file that must appear. The rows expect ".eqp" to be appended
// unless the answer already ends in it, in any letter case. In a suggestion, slashes, characters
// Windows refuses and a tab each become "_", and a trailing dot is dropped.
void TestProfileExchange::exportFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");

    QTest::newRow("no suffix chosen") << "Rock"
                                      << "Rock.eqp"
                                      << "mine"
                                      << "mine.eqp";
    QTest::newRow("a suffix of no file type chosen") << "Rock"
                                                     << "Rock.eqp"
                                                     << "mine.profile"
                                                     << "mine.profile.eqp";
    QTest::newRow("suffix in capitals") << "Rock"
                                        << "Rock.eqp"
                                        << "mine.EQP"
                                        << "mine.EQP";
    QTest::newRow("a dot in the name") << "Mix 2.0"
                                       << "Mix 2.0.eqp"
                                       << "Mix 2.0"
                                       << "Mix 2.0.eqp";
    QTest::newRow("slash in the name") << "AC/DC"
                                       << "AC_DC.eqp"
                                       << "AC_DC"
                                       << "AC_DC.eqp";
    QTest::newRow("characters Windows refuses") << "a\\b:c*d?e\"f<g>h\ti."
                                                << "a_b_c_d_e_f_g_h_i.eqp"
                                                << "x.eqp"
                                                << "x.eqp";
    // 255 characters where a file name may hold 255 (on Windows, what the folder leaves of a path's 259).
    const int suggestedRoom = profilenames::fileNameRoom(QDir::homePath());
    const QString fits = QString(profilenames::fileNameRoom(eqp.folder()) - 4, 'W') + ".eqp";
    QTest::newRow("name longer than a file name")
        << QString(255, 'W') << QString(suggestedRoom - 4, 'W') + ".eqp" << fits << fits;
}

void TestProfileExchange::exportFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, chosen);
    EqFixture window;
    EqFixture::seedProfiles({name + "||1|" + kLoud});
    window.create();
    FileDialogs::setNextAnswers({{eqp.path(chosen)}});
    press(window.eq.get(), QStringLiteral("button_export"));

    QFETCH(QString, suggested);
    QFETCH(QString, written);
    QCOMPARE(FileDialogs::questions().value(0).path, QDir::home().filePath(suggested));
    // Whatever the file is called, it must hold the profile's own name unchanged.
    QCOMPARE(profilefile::read(eqp.path(written))->name, name);
}

// A twelfth value is dropped. Values beyond the slider are clamped (30 to 24, -4 to 0), and a
// non-number becomes 0.
void TestProfileExchange::exportedLevelsAreWhatTheSlidersShow_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("written");
    QTest::newRow("as stored") << kLoud << kLoud;
    QTest::newRow("twelve values") << kLoud + ",7" << kLoud;
    QTest::newRow("beyond the slider, not a number") << "30,-4,x,12,12,12,12,12,12,12,12"
                                                     << "24,0,0,12,12,12,12,12,12,12,12";
}

// The file holds the levels as the sliders show them, so importing it gives them back.
void TestProfileExchange::exportedLevelsAreWhatTheSlidersShow()
{
    QFETCH(QString, stored);
    QFETCH(QString, written);
    EqFixture window;
    EqFixture::seedProfiles({"Rock||1|" + stored});
    window.create();
    const QString path = eqp.path(QStringLiteral("levels.eqp"));
    FileDialogs::setNextAnswers({{path}});
    press(window.eq.get(), QStringLiteral("button_export"));
    const std::optional<profilefile::Contents> back = profilefile::read(path);
    QVERIFY(back);
    QCOMPARE(back->eq, written);
}

// Both choosers open where the last profile file was chosen; the first in the user's home folder.
void TestProfileExchange::profileFilesFolder()
{
    // Five chooser questions are asked, in this order: import cancelled, export into another
    // folder, import cancelled, import of a Pop file from the test folder, export cancelled.
    EqFixture window;
    EqFixture::seedProfiles({"Rock||1|" + kLoud});
    window.create();
    QTemporaryDir other;
    const QString exported = QDir(other.path()).filePath(QStringLiteral("r.eqp"));
    FileDialogs::setNextAnswers({{}, {exported}, {}, {eqp.file("Pop\n\n" + kEq + "\n")}, {}});
    for (const char* button :
         {"button_import", "button_export", "button_import", "button_import", "button_export"})
        press(window.eq.get(), QString::fromLatin1(button));

    QStringList folders;
    for (const FileDialogs::Question& question : FileDialogs::questions())
        folders << question.path;
    // The first export suggests Rock.eqp in the home folder. The cancelled third import leaves the
    // remembered folder at the export's. The last export opens in the folder of the Pop import and
    // still suggests Rock.eqp, because Rock stays the current profile.
    QCOMPARE(folders,
             QStringList({QDir::homePath(), QDir::home().filePath(QStringLiteral("Rock.eqp")), other.path(),
                          other.path(), QDir(eqp.folder()).filePath(QStringLiteral("Rock.eqp"))}));
}

void TestProfileExchange::import_data()
{
    QTest::addColumn<QByteArrayList>("contents");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("skipped"); // "<file number>: <reason>"

    QTest::newRow("other letter case") << QByteArrayList{"rock\nx.exe\n" + kEq + "\n"}
                                       << QStringList{"rock|x.exe|0|" + kLoud} << QStringList();
    QTest::newRow("taken name") << QByteArrayList{"Rock\ngame.exe\n" + kEq + "\n"}
                                << QStringList{"Rock<date>|game.exe|0|" + kLoud} << QStringList();
    QTest::newRow("the Add profile entry") << QByteArrayList{"Add profile\n\n" + kEq + "\n"}
                                           << QStringList{"Add profile<date>||0|" + kLoud} << QStringList();
    QTest::newRow("two clashing files")
        << QByteArrayList{"Jazz\n\n" + kEq + "\n", "Jazz\n\n" + kFlat.toLatin1() + "\n"}
        << QStringList{"Jazz<date>||0|" + kLoud, "Jazz<date> (2)||0|" + kFlat} << QStringList();
    QTest::newRow("two files with one new name")
        << QByteArrayList{"Pop\n\n" + kEq + "\n", "Pop\na\n\n"}
        << QStringList{"Pop||0|" + kLoud, "Pop<date>|a|0|" + kFlat} << QStringList();
    QTest::newRow("standard profile, CR LF")
        << QByteArrayList{"Std\r\n\r\n" + kEq + "\r\n"} << QStringList{"Std||0|" + kLoud} << QStringList();
    QTest::newRow("byte-order mark") << QByteArrayList{"\xEF\xBB\xBF"
                                                       "Bom\n\n" +
                                                       kEq + "\n"}
                                     << QStringList{"Bom||0|" + kLoud} << QStringList();
    // Without levels the sliders show the profile flat, and so it is stored.
    QTest::newRow("one line") << QByteArrayList{"Short"} << QStringList{"Short||0|" + kFlat} << QStringList();
    QTest::newRow("TAB in the executable") << QByteArrayList{"Tab\nmy\tgame\n" + kEq + "\n"}
                                           << QStringList{"Tab|my\tgame|0|" + kLoud} << QStringList();
    // As in the profile dialog: blanks around a name go, and blanks alone are no name.
    QTest::newRow("blanks around the name")
        << QByteArrayList{"  Pop \n\n" + kEq + "\n", " Jazz\n\n" + kEq + "\n", "  \n\n" + kEq + "\n"}
        << QStringList{"Pop||0|" + kLoud, "Jazz<date>||0|" + kLoud} << QStringList{"2: no profile name"};
    QTest::newRow("empty first line") << QByteArrayList{"\nx.exe\n" + kEq + "\n", "Ok\n\n" + kEq + "\n"}
                                      << QStringList{"Ok||0|" + kLoud} << QStringList{"0: no profile name"};
    QTest::newRow("levels the sliders cannot show")
        << QByteArrayList{"Bad\n\n99,-5,abc\n", "Twelve\n\n" + kEq + ",12\n", "Ok\n\n" + kEq + "\n"}
        << QStringList{"Ok||0|" + kLoud}
        << QStringList{"0: its levels are not eleven numbers from 0 to 24",
                       "1: its levels are not eleven numbers from 0 to 24"};
}

void TestProfileExchange::import()
{
    QFETCH(QByteArrayList, contents);
    QFETCH(QStringList, added);
    QFETCH(QStringList, skipped);
    const QStringList seeded{"Rock|game.exe|1|" + kLoud, "Jazz||0|" + kFlat};
    EqFixture window;
    EqFixture::seedProfiles(seeded);
    window.create();
    QStringList paths;
    for (const QByteArray& bytes : contents)
        paths << eqp.file(bytes);
    QStringList notice;
    if (!skipped.isEmpty()) {
        QStringList lines;
        for (const QString& skip : skipped)
            lines << QFileInfo(paths[skip.section(':', 0, 0).toInt()]).fileName() + ':' +
                         skip.section(':', 1);
        notice << QStringLiteral("Files not imported") << lines.join('\n');
    }

    const QDateTime from = QDateTime::currentDateTime();
    QCOMPARE(importFiles(window, paths), notice);
    const QDateTime to = QDateTime::currentDateTime();

    // No row may hold a NULL, and the selector gains one entry for each added row. The applied
    // Rock row must stay both current and marked.
    QCOMPARE(markDates(EqFixture::profileRows(), from, to), seeded + added);
    QCOMPARE(rowsWithNull(), 0);
    QCOMPARE(window.names().size(), 2 + added.size());
    QCOMPARE(window.combo()->currentText(), QStringLiteral("Rock"));
    QCOMPARE(window.markedRow(), window.combo()->currentIndex());
}

void TestProfileExchange::importWithoutTable()
{
    EqFixture window;
    window.create();
    // No profiles are seeded, so the window starts with an empty database. The import must still
    // store the file's profile without writing any debug line that contains "insert".
    importFiles(window, {eqp.file("Rock\n\n" + kEq + "\n")});

    QCOMPARE(EqFixture::debugLines().filter(QStringLiteral("insert")), QStringList());
    // Inserted with type 0; being the only profile, the refill then applies it.
    QCOMPARE(EqFixture::profileRows(), QStringList{"Rock||1|" + kLoud});
    QCOMPARE(window.names(), QStringList{"Rock"});
}

void TestProfileExchange::hostileFilesAmongGood()
{
    EqFixture window;
    EqFixture::seedProfiles({"Jazz|player|1|" + kLoud});
    window.create();
    const QString huge = eqp.path(QStringLiteral("huge.eqp"));
    EqpFiles::writeHugeLine(huge);
    // Ten kinds of input, with good files first and last. The hostile ones are: an empty file, a
    // binary header, invalid UTF-8, NUL bytes in a line, an overlong file, a missing path and a
    // folder. UTF-16LE with its mark and CR-only line ends are expected to import.
    const QStringList paths{
        eqp.file("A\n\n" + kEq + "\n"),
        eqp.file(QByteArray()),
        eqp.file(QByteArray("\x7f"
                            "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0",
                            20)),
        eqp.file("Bad \xc3\x28 UTF-8\n\n" + kEq + "\n"),
        eqp.file(QByteArray("Jazz\n\0\0\0\n", 9) + kEq + "\n"),
        eqp.file(utf16(QStringLiteral("U16\r\n\r\n") + kFlat + "\r\n", "UTF-16LE")), // with its mark
        eqp.file("Mac\r\r" + kEq + "\r"),
        huge,
        eqp.path(QStringLiteral("missing.eqp")),
        eqp.folder(),
        eqp.file("Z\n\n" + kEq + "\n"),
    };
    const QStringList notice = importFiles(window, paths);

    // Only the good files are added, in the order chosen. The NUL-bearing "Jazz" file adds
    // nothing, and the seeded Jazz row keeps its type 1.
    QCOMPARE(EqFixture::profileRows(), QStringList({"Jazz|player|1|" + kLoud, "A||0|" + kLoud,
                                                    "U16||0|" + kFlat, "Mac||0|" + kLoud, "Z||0|" + kLoud}));
    // One notice names every file left out, and why.
    QCOMPARE(notice.value(0), QStringLiteral("Files not imported"));
    QCOMPARE(notice.value(1).split('\n'),
             QStringList({QFileInfo(paths[1]).fileName() + ": not a profile file",
                          QFileInfo(paths[2]).fileName() + ": not a profile file",
                          QFileInfo(paths[3]).fileName() + ": not a profile file",
                          QFileInfo(paths[4]).fileName() + ": not a profile file", "huge.eqp: too large",
                          "missing.eqp: unreadable", QFileInfo(eqp.folder()).fileName() + ": unreadable"}));
    QCOMPARE(notice.size(), 2);
    // Refused input must produce no debug line that contains "failed", and the current profile
    // must stay Jazz.
    QCOMPARE(EqFixture::debugLines().filter(QStringLiteral("failed")), QStringList());
    QCOMPARE(window.combo()->currentText(), QStringLiteral("Jazz"));
}

void TestProfileExchange::cancelled()
{
    EqFixture window;
    EqFixture::seedProfiles({"Jazz||1|" + kLoud});
    window.create();
    // An empty answer is not to be treated as a bare file name. Making the test folder current
    // lets the entry-list comparison catch any file written there.
    QDir::setCurrent(eqp.folder()); // where a bare file name would go
    const QStringList before = QDir(eqp.folder()).entryList(QDir::Files);
    // Two empty answers cancel the export and then the import. Both questions are still recorded,
    // but no file and no row may appear.
    FileDialogs::setNextAnswers({{}, {}});
    press(window.eq.get(), QStringLiteral("button_export"));
    press(window.eq.get(), QStringLiteral("button_import"));
    QCOMPARE(FileDialogs::questions().size(), 2);
    QCOMPARE(QDir(eqp.folder()).entryList(QDir::Files), before);
    QCOMPARE(EqFixture::profileRows(), QStringList{"Jazz||1|" + kLoud});
}

// Presets of other equalizers, recognised by their content, become standard profiles named after their
// files, fitted to the sliders; the notice says how closely, and what was left out or refused.
void TestProfileExchange::importPresets()
{
    EqFixture window;
    EqFixture::seedProfiles({"Rock||1|" + kLoud});
    window.create();
    // The name drops the " ParametricEQ" part of the file name, as "My Phones" in the expected
    // rows shows.
    const QString phones = writeFile(eqp, QStringLiteral("My Phones ParametricEQ.txt"),
                                     "Preamp: -6.3 dB\n"
                                     "Filter 1: ON LSC Fc 105 Hz Gain 6.5 dB Q 0.70\n"
                                     "Filter 2: ON PK Fc 3000 Hz Gain -4 dB Q 1.2\n");
    // The name "Rock" clashes with the seeded profile and so gets a stamp. The notice is expected
    // to list Device, Channel, the HP filter and the 0 Hz filter on the fifth line as left out.
    const QString rock =
        writeFile(eqp, QStringLiteral("Rock.cfg"),
                  "Device: Speakers\nChannel: L R\nFilter: ON HP Fc 30 Hz\n"
                  "GraphicEQ: 20 0; 100 3; 1000 0; 8000 -4\nFilter: ON PK Fc 0 Hz Gain 3 dB Q 1\n");
    // A lone low-pass filter gives nothing the sliders can follow, so this file is refused.
    const QString empty = writeFile(eqp, QStringLiteral("lowpass.txt"), "Filter 1: ON LP Fc 100 Hz\n");
    const QString named = eqp.file("Preamp: 2 dB\n\n" + kEq + "\n"); // a profile file all the same

    const QDateTime from = QDateTime::currentDateTime();
    // The fourth file has the profile layout, so it imports as a profile named by its first line,
    // with no notice line of its own.
    const QStringList notice = importFiles(window, {phones, rock, empty, named});
    const QDateTime to = QDateTime::currentDateTime();

    QCOMPARE(markDates(EqFixture::profileRows(), from, to),
             QStringList({"Rock||1|" + kLoud, "My Phones||0|" + fittedEq(phones),
                          "Rock<date>||0|" + fittedEq(rock), "Preamp: 2 dB||0|" + kLoud}));
    QCOMPARE(notice.value(0), QStringLiteral("Some files not imported"));
    // The notice names "Rock" with its stamp, so its lines go through markDates as well. The fit
    // figures vary, so they are matched by pattern.
    const QStringList lines = markDates(notice.value(1).split('\n'), from, to);
    QCOMPARE(lines.size(), 3);
    QVERIFY2(
        QRegularExpression(QStringLiteral("^My Phones: fitted within \\d\\.\\d dB from 20 Hz to 10 kHz$"))
            .match(lines[0])
            .hasMatch(),
        qPrintable(lines[0]));
    QVERIFY2(
        QRegularExpression(QStringLiteral("^Rock<date>: fitted within \\d\\.\\d dB from 20 Hz to 10 kHz; "
                                          "left out: Device, Channel, HP, line 5$"))
            .match(lines[1])
            .hasMatch(),
        qPrintable(lines[1]));
    QCOMPARE(lines[2], QStringLiteral("lowpass.txt: nothing in it the sliders can follow"));
}

// A curve at or below 0 dB comes back unchanged. With kLoud, only the first position, the gain,
// changes, from 20 to 6; the bands return as written.
void TestProfileExchange::exportPreset_data()
{
    QTest::addColumn<QString>("eq");
    QTest::addColumn<QString>("imported");
    QTest::newRow("at or below 0 dB") << "6,18,16,14,12,10,9,12,15,16,18"
                                      << "6,18,16,14,12,10,9,12,15,16,18";
    QTest::newRow("above 0 dB: the gain comes down") << kLoud << "6,14,16,18,12,12,12,10,8,6,4";
}

// Export as an equalizer preset: a Preamp line and a GraphicEQ line of the profile's curve, which
// imports back as the same positions.
void TestProfileExchange::exportPreset()
{
    QFETCH(QString, eq);
    EqFixture window;
    EqFixture::seedProfiles({"Rock|game.exe|1|" + eq});
    window.create();
    // The answer ends in ".txt", so the preset format is written under that exact name, with no
    // ".eqp" appended.
    FileDialogs::setNextAnswers({{eqp.path(QStringLiteral("My Rock.txt"))}});
    press(window.eq.get(), QStringLiteral("button_export"));
    QCOMPARE(FileDialogs::questions().value(0).filter, kExportFilter);

    QFile exported(eqp.path(QStringLiteral("My Rock.txt")));
    QVERIFY(exported.open(QIODevice::ReadOnly | QIODevice::Text)); // CR LF on Windows
    // Text mode turns CR LF into LF. Splitting the file therefore gives the Preamp line, the
    // GraphicEQ line, and an empty piece after the last newline.
    const QList<QByteArray> lines = exported.readAll().split('\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith("Preamp: ") && lines[0].endsWith(" dB"));
    QVERIFY(lines[1].startsWith("GraphicEQ: 20 "));
    QCOMPARE(lines[2], QByteArray());

    // A preset import that refuses nothing uses the heading "Presets imported". The new row takes
    // the file's name without its suffix, has no executable and has type 0.
    QStringList notice = importFiles(window, {exported.fileName()});
    QCOMPARE(notice.value(0), QStringLiteral("Presets imported"));
    QVERIFY2(notice.value(1).startsWith(QStringLiteral("My Rock: fitted within 0.")),
             qPrintable(notice.value(1)));
    QFETCH(QString, imported);
    QCOMPARE(EqFixture::profileRows(), QStringList({"Rock|game.exe|1|" + eq, "My Rock||0|" + imported}));
}

// Q_OBJECT is declared in this .cpp, so the moc output included after this line is needed for the
// test slots to be found and run.
QTEST_MAIN(TestProfileExchange)
#include "test_profile_exchange.moc"
