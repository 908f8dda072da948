// The ".eqp" file format and the naming of imported profiles, without a window.
#include "eqpfiles.h"
#include "profiles/profilefile.h"
#include "profiles/profilenames.h"

#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

namespace
{

const QByteArray kEq("20,14,16,18,12,12,12,10,8,6,4");
const QString kFlat = QStringLiteral("12,12,12,12,12,12,12,12,12,12,12");

// Code units as UTF-32 with its byte-order mark, whatever they are.
QByteArray utf32(const QList<quint32>& units, bool bigEndian)
{
    QByteArray bytes;
    for (quint32 unit : QList<quint32>{0xFEFF} + units) {
        char b[4];
        if (bigEndian)
            qToBigEndian(unit, b);
        else
            qToLittleEndian(unit, b);
        bytes.append(b, 4);
    }
    return bytes;
}

// Turns text into UCS-4 code points, so rows can splice raw and possibly invalid values between
// pieces of valid text before utf32 encodes the whole.
QList<quint32> units(const QString& text)
{
    QList<quint32> out;
    for (const uint c : text.toUcs4())
        out << c;
    return out;
}

} // namespace

// Data-driven Qt Test cases: each slot named X_data adds rows, and Qt runs X once for each row.
// They cover profilefile reading, fault reporting, writing and checkWritable, and the profilenames
// uniqueName and fileNameFor functions.
class TestProfileFile : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void readUnreadable();
    void fault_data();
    void fault();
    void readHugeLine();
    void write_data();
    void write();
    void writeKeepsOldFile_data();
    void writeKeepsOldFile();
    void writeOnlyWhatReadsBack_data();
    void writeOnlyWhatReadsBack();
    void uniqueName_data();
    void uniqueName();
    void fileNameFor_data();
    void fileNameFor();

private:
    // Supplies paths to the read and write calls: file(bytes) gives a path holding those bytes,
    // path(name) gives a path in its folder that need not exist, and folder() gives the folder
    // itself. Every slot shares this one member.
    EqpFiles eqp;
};

// Each row gives the raw bytes handed to read, whether a Contents must come back, and the expected
// name, exe and eq. Invalid rows leave the three strings empty, and read never compares them.
void TestProfileFile::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("eq");

    // A QString copy of kEq, for rows built with utf16 or utf32, which encode text rather than
    // splice bytes.
    const QString eq = QString::fromLatin1(kEq);
    const QString rok = QStringLiteral("Рок «Live»");
    // This row and the next two show that LF, CR LF and a lone CR each end a line.
    QTest::newRow("LF") << "Rock\ngame.exe\n" + kEq + "\n"
                        << true << "Rock"
                        << "game.exe" << eq;
    QTest::newRow("CR LF") << "Rock\r\ngame.exe\r\n" + kEq + "\r\n"
                           << true << "Rock"
                           << "game.exe" << eq;
    QTest::newRow("CR only") << "Rock\rgame.exe\r" + kEq + "\r" << true << "Rock"
                             << "game.exe" << eq;
    // The third line is taken even without a final break, and an empty second line gives an empty
    // exe.
    QTest::newRow("no final break") << "Rock\n\n" + kEq << true << "Rock"
                                    << "" << eq;
    // The sliders show a profile without levels flat, so that is what it holds.
    QTest::newRow("one line") << QByteArray("Rock\n") << true << "Rock"
                              << "" << kFlat;
    // A levels line holding only a blank counts as missing, so it reads as kFlat.
    QTest::newRow("blank level line") << QByteArray("Rock\n\n \n") << true << "Rock"
                                      << "" << kFlat;
    // Levels come back trimmed and without leading zeros: " 05 " becomes "5". Both 0 and 24 are
    // accepted here, while 25 and -1 fail in fault_data.
    QTest::newRow("levels as the sliders read them")
        << QByteArray("Rock\n\n 0,24, 05 ,12,12,12,12,12,12,12,1\n") << true << "Rock"
        << ""
        << "0,24,5,12,12,12,12,12,12,12,1";
    // An empty first line still gives a valid profile with an empty name.
    QTest::newRow("empty first line") << "\n\n" + kEq + "\n"
                                      << true << ""
                                      << "" << eq;
    // Only the first three lines are checked. The fourth line, the NUL and invalid bytes and the
    // 200000 bytes after them do not make the file invalid, because the levels line ends well
    // within kMaxHead.
    QTest::newRow("anything after the third line")
        << "Rock\n\n" + kEq + "\nmore\n" + QByteArray("\0\xff\xfe", 3) + QByteArray(200000, 'x') << true
        << "Rock"
        << "" << eq;
    // A non-Latin name in UTF-8 with no mark decodes as text.
    QTest::newRow("UTF-8") << rok.toUtf8() + "\nplayer\n" + kEq + "\n" << true << rok << "player" << eq;
    // A leading UTF-8 mark is dropped and does not become part of the name.
    QTest::newRow("UTF-8 byte-order mark") << "\xEF\xBB\xBF" + rok.toUtf8() + "\n\n" + kEq + "\n"
                                           << true << rok << "" << eq;
    // The utf16 helper encodes with a byte-order mark. Here CR LF splits lines in UTF-16LE, and LF
    // does the same in the BE row below.
    QTest::newRow("UTF-16LE byte-order mark")
        << utf16(rok + "\r\nplayer.exe\r\n" + eq + "\r\n", "UTF-16LE") << true << rok << "player.exe" << eq;
    QTest::newRow("UTF-16BE byte-order mark")
        << utf16(rok + "\nplayer.exe\n" + eq + "\n", "UTF-16BE") << true << rok << "player.exe" << eq;
    // note begins with a character beyond U+FFFF, so it takes a surrogate pair in UTF-16 and a
    // single unit in UTF-32.
    const QString note = QString::fromUcs4(U"\U0001F3B5 Jazz");
    QTest::newRow("UTF-16 pair") << utf16(note + "\n\n" + eq + "\n", "UTF-16LE") << true << note << "" << eq;
    QTest::newRow("UTF-32LE byte-order mark")
        << utf32(units(note + "\nplayer\n" + eq + "\n"), false) << true << note << "player" << eq;
    QTest::newRow("UTF-32BE byte-order mark")
        << utf32(units(note + "\nplayer\n" + eq + "\n"), true) << true << note << "player" << eq;
    // A TAB may appear inside a line, while an ESC in the levels line makes the file invalid (see
    // the rows below).
    QTest::newRow("TAB in the executable") << "Rock\nmy\tgame\n" + kEq + "\n"
                                           << true << "Rock"
                                           << "my\tgame" << eq;
    // Repeated leading marks are all dropped, in UTF-8 here and in UTF-16 in the next row.
    QTest::newRow("UTF-8 name after several byte-order marks")
        << "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBFRock\n\n" + kEq + "\n"
        << true << "Rock"
        << "" << eq;
    QTest::newRow("UTF-16 name after several byte-order marks")
        << utf16(QString(2, QChar::ByteOrderMark) + "Rock\n\n" + eq + "\n", "UTF-16LE") << true << "Rock"
        << "" << eq;
    // A mark after the first character is kept, and reads as U+FEFF inside the name.
    QTest::newRow("a mark inside the name stays") << "Ro\xEF\xBB\xBF"
                                                     "ck\n\n" +
                                                         kEq + "\n"
                                                  << true << QStringLiteral("Ro\uFEFFck") << "" << eq;

    // No profile file.
    QTest::newRow("empty") << QByteArray() << false << ""
                           << ""
                           << "";
    QTest::newRow("only a byte-order mark") << QByteArray("\xEF\xBB\xBF") << false << ""
                                            << ""
                                            << "";
    // A NUL anywhere in the first lines makes the whole file invalid, not just the field that
    // holds it.
    QTest::newRow("NUL in the name") << QByteArray("Ro\0ck\n\n", 7) + kEq + "\n"
                                     << false << ""
                                     << ""
                                     << "";
    // These bytes are not valid UTF-8. In the next row a lead byte is cut off by the line break.
    QTest::newRow("not UTF-8") << "Rock \xff\xfe\n\n" + kEq + "\n"
                               << false << ""
                               << ""
                               << "";
    QTest::newRow("cut UTF-8 sequence") << "Rock \xd0\n\n" + kEq + "\n"
                                        << false << ""
                                        << ""
                                        << "";
    // Without a mark these bytes are not taken as UTF-16, so the file is refused.
    QTest::newRow("UTF-16 without a mark") << QByteArray::fromHex("52006f0063006b000a000a00") << false << ""
                                           << ""
                                           << "";
    // A binary header that contains NUL and control bytes is not a profile file.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20) << false << ""
                            << ""
                            << "";
    // An ESC byte in the levels line makes the file invalid.
    QTest::newRow("control character in the eq") << QByteArray("Rock\n\n12,\x1b[2J\n") << false << ""
                                                 << ""
                                                 << "";
    // Lone surrogates in UTF-16 are refused, whether high, low, or high at the very end with no
    // final break.
    QTest::newRow("UTF-16 high surrogate alone")
        << utf16(QStringLiteral("Ro") + QChar(0xD83D) + "ck\n\n" + eq + "\n", "UTF-16LE") << false << ""
        << ""
        << "";
    QTest::newRow("UTF-16 low surrogate alone")
        << utf16(QStringLiteral("Rock\n") + QChar(0xDC00) + "\n" + eq + "\n", "UTF-16BE") << false << ""
        << ""
        << "";
    QTest::newRow("UTF-16 high surrogate at the end")
        << utf16(QStringLiteral("Rock\n\n") + eq + QChar(0xD83D), "UTF-16LE") << false << ""
        << ""
        << "";
    // UTF-32 values above U+10FFFF, including a far larger one, are refused, as is a value in the
    // surrogate range (next rows).
    QTest::newRow("UTF-32 beyond U+10FFFF")
        << utf32(units("R") + QList<quint32>{0x110000} + units("\n\n" + eq + "\n"), false) << false << ""
        << ""
        << "";
    QTest::newRow("UTF-32 far beyond, as if a pair")
        << utf32(units("R") + QList<quint32>{0x4010000} + units("\n\n" + eq + "\n"), true) << false << ""
        << ""
        << "";
    QTest::newRow("UTF-32 surrogate")
        << utf32(units("R\n") + QList<quint32>{0xD800} + units("\n" + eq + "\n"), false) << false << ""
        << ""
        << "";
    // A single line of kMaxHead + 1 bytes with no break is refused.
    QTest::newRow("a line longer than what is read")
        << QByteArray(profilefile::kMaxHead + 1, 'a') << false << ""
        << ""
        << "";
    // A second line of kMaxHead bytes pushes the levels line past the limit, so the limit covers
    // all three lines together.
    QTest::newRow("lines reaching past what is read")
        << "Rock\n" + QByteArray(profilefile::kMaxHead, 'b') + "\n" + kEq + "\n"
        << false << ""
        << ""
        << "";
}

// QTEST compares a value with the current row's column of that name.
void TestProfileFile::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    const std::optional<profilefile::Contents> contents = profilefile::read(eqp.file(bytes));
    QCOMPARE(contents.has_value(), valid);
    // Invalid rows end here, and their empty expected strings are never compared.
    if (!valid)
        return;
    QTEST(contents->name, "name");
    QTEST(contents->exe, "exe");
    QTEST(contents->eq, "eq");
}

// A path that does not exist and a path that is a folder both give no contents.
void TestProfileFile::readUnreadable()
{
    QVERIFY(!profilefile::read(eqp.path(QStringLiteral("missing.eqp"))));
    QVERIFY(!profilefile::read(eqp.folder()));
}

// The fault is stored as an int, so this column needs no metatype declaration, unlike Unwritable
// further down.
void TestProfileFile::fault_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("fault");

    using profilefile::Fault;
    // The rows run from None through Unreadable (missing file or folder), NotProfileFile (empty,
    // binary or undecodable) and TooLarge to BadLevels. The loop's levels lines have ten or twelve
    // values, 25 or -1, a sign, a decimal, an empty field, an overflowing number, an inner blank
    // or non-ASCII digits; each gives BadLevels.
    QTest::newRow("a profile") << eqp.file("Rock\n\n" + kEq + "\n") << int(Fault::None);
    QTest::newRow("missing") << eqp.path(QStringLiteral("missing.eqp")) << int(Fault::Unreadable);
    QTest::newRow("a folder") << eqp.folder() << int(Fault::Unreadable);
    QTest::newRow("empty") << eqp.file(QByteArray()) << int(Fault::NotProfileFile);
    QTest::newRow("binary") << eqp.file(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16))
                            << int(Fault::NotProfileFile);
    QTest::newRow("not UTF-8") << eqp.file("Rock \xff\n\n") << int(Fault::NotProfileFile);
    QTest::newRow("one long line") << eqp.file(QByteArray(profilefile::kMaxHead + 1, 'a'))
                                   << int(Fault::TooLarge);
    // Levels the sliders would show otherwise than the sound plays them.
    for (const char* levels :
         {"99,-5,abc", "12,12,12,12,12,12,12,12,12,12", "12,12,12,12,12,12,12,12,12,12,12,12",
          "25,12,12,12,12,12,12,12,12,12,12", "-1,12,12,12,12,12,12,12,12,12,12",
          "+3,12,12,12,12,12,12,12,12,12,12", "1.5,12,12,12,12,12,12,12,12,12,12",
          "12,,12,12,12,12,12,12,12,12,12", "99999999999999999999,12,12,12,12,12,12,12,12,12,12",
          "1 2,12,12,12,12,12,12,12,12,12,12", "١٢,12,12,12,12,12,12,12,12,12,12"})
        QTest::newRow(levels) << eqp.file(QByteArray("Rock\n\n") + levels + "\n") << int(Fault::BadLevels);
}

void TestProfileFile::fault()
{
    QFETCH(QString, path);
    // The fault starts at a value other than None, so the test shows that read overwrites it, with
    // None as well when it succeeds.
    profilefile::Fault fault = profilefile::Fault::TooLarge;
    const bool read = profilefile::read(path, &fault).has_value();
    QTEST(int(fault), "fault");
    // read returns contents exactly when the fault it reports is None.
    QCOMPARE(read, fault == profilefile::Fault::None);
}

// The file from writeHugeLine must be refused. On Linux, ru_maxrss is the peak resident size in
// kilobytes, so the read may raise it by less than 16 * 1024 KB (16 MiB). A reader that loaded the
// whole line would exceed that.
void TestProfileFile::readHugeLine()
{
    const QString path = eqp.path(QStringLiteral("huge.eqp"));
    EqpFiles::writeHugeLine(path);
#ifdef Q_OS_LINUX
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
#endif
    QVERIFY(!profilefile::read(path));
#ifdef Q_OS_LINUX
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    QVERIFY2(after.ru_maxrss - before.ru_maxrss < 16 * 1024, "reading grew the memory with the file");
#endif
}

// An empty eq may be written. It reads back as kFlat, as write checks.
void TestProfileFile::write_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("eq");

    QTest::newRow("standard") << "Rock"
                              << "" << QString::fromLatin1(kEq);
    QTest::newRow("application") << "Game"
                                 << "game.exe" << QString::fromLatin1(kEq);
    QTest::newRow("non-Latin name, no levels yet") << "Рок «Live»"
                                                   << "плеер"
                                                   << "";
    QTest::newRow("TAB in the executable") << "Tab"
                                           << "my\tgame" << QString::fromLatin1(kEq);
}

void TestProfileFile::write()
{
    QFETCH(QString, name);
    QFETCH(QString, exe);
    QFETCH(QString, eq);
    const QString path = eqp.path(QStringLiteral("out.eqp"));
    QVERIFY(profilefile::write(path, {name, exe, eq}));

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
#ifdef Q_OS_WIN
    const QByteArray end("\r\n");
#else
    const QByteArray end("\n");
#endif
    QCOMPARE(f.readAll(), name.toUtf8() + end + exe.toUtf8() + end + eq.toUtf8() + end);

    const std::optional<profilefile::Contents> back = profilefile::read(path);
    QVERIFY(back);
    QCOMPARE(back->name, name);
    QCOMPARE(back->exe, exe);
    // An empty levels line reads back as the flat levels.
    QCOMPARE(back->eq, eq.isEmpty() ? kFlat : eq);
}

// The targets are an existing read-only file, a path inside a folder that is gone, and a path that
// is itself a folder.
void TestProfileFile::writeKeepsOldFile_data()
{
    QTest::addColumn<QString>("target");

    QTest::newRow("read-only file") << "readonly";
    QTest::newRow("folder gone") << "gone";
    QTest::newRow("a folder") << "folder";
}

// In every case write must fail, the old profile must stay readable as "Old", and no other file
// may be left in the folder.
void TestProfileFile::writeKeepsOldFile()
{
    QFETCH(QString, target);
    QTemporaryDir here;
    const QString old = here.filePath(QStringLiteral("old.eqp"));
    QFile::copy(eqp.file("Old\n\n" + kEq + "\n"), old);
    QString path = old;
    if (target == QLatin1String("readonly")) {
        // Removing every write permission makes overwriting old.eqp fail.
        QVERIFY(QFile::setPermissions(old, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    } else if (target == QLatin1String("gone")) {
        QVERIFY(QDir(here.path()).mkdir(QStringLiteral("sub")));
        path = here.filePath(QStringLiteral("sub/new.eqp"));
        // The folder is made and then removed, so the target's parent does not exist.
        QVERIFY(QDir(here.filePath(QStringLiteral("sub"))).removeRecursively());
    } else {
        path = here.path();
    }

    QVERIFY(!profilefile::write(path, {QStringLiteral("New"), QString(), QString::fromLatin1(kEq)}));
    QCOMPARE(profilefile::read(old)->name, QStringLiteral("Old"));
    // Hidden is included so that a leftover dotfile, such as a temporary file, would also fail the
    // comparison.
    QCOMPARE(QDir(here.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.eqp"});
    if (path != old)
        QVERIFY(!QFileInfo(path).isFile());
}

// Lets Unwritable serve as a Qt Test column type.
Q_DECLARE_METATYPE(profilefile::Unwritable)

void TestProfileFile::writeOnlyWhatReadsBack_data()
{
    using profilefile::Unwritable;
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("exe");
    QTest::addColumn<Unwritable>("refusal");
#ifdef Q_OS_WIN
    // Bytes per line break as write emits them, matching the ends checked in write().
    const int lineEnd = 2; // CR LF
#else
    const int lineEnd = 1;
#endif
    // The bytes left for the name once kEq and three breaks fit into kMaxHead, with the exe empty.
    // kEq is 29 bytes, so with LF room = kMaxHead − 32, and on Windows it is kMaxHead − 35.
    const int room = int(profilefile::kMaxHead) - kEq.size() - 3 * lineEnd; // for the name
    QTest::newRow("a mark inside the name") << "Ro\uFEFFck"
                                            << "" << Unwritable::None;
    // U+2028 does not end a line for the reader, so the name reads back whole.
    QTest::newRow("a line separator (not a break for the reader)") << "a\u2028b"
                                                                   << "" << Unwritable::None;
    QTest::newRow("a pair of surrogates") << "\U0001F3B5"
                                          << "" << Unwritable::None;
    // A name of exactly room bytes fills the file to kMaxHead, and one more byte gives TooLarge.
    QTest::newRow("the largest file") << QString(room, 'n') << "" << Unwritable::None;
    QTest::newRow("a byte more") << QString(room + 1, 'n') << "" << Unwritable::TooLarge;
    // U+0436 is two bytes in UTF-8, so room / 2 + 1 letters take room + 1 or room + 2 bytes, past
    // the limit.
    QTest::newRow("64 KiB in two-byte letters")
        << QString(room / 2 + 1, QChar(0x0436)) << "" << Unwritable::TooLarge;
    QTest::newRow("a name of 10 MB") << QString(10 << 20, 'n') << "" << Unwritable::TooLarge;
    // A mark only at the start is refused, because the reader drops leading marks. A mark inside
    // the name was accepted above.
    QTest::newRow("a leading mark") << QChar(QChar::ByteOrderMark) + QString("Rock") << ""
                                    << Unwritable::LeadingMark;
    QTest::newRow("LF in the name") << "Ro\nck"
                                    << "" << Unwritable::LineBreak;
    QTest::newRow("CR in the executable") << "Rock"
                                          << "a\rb" << Unwritable::LineBreak;
    // U+0085 is refused as a control character, not as a line break.
    QTest::newRow("U+0085 in the name") << "Ro\u0085ck"
                                        << "" << Unwritable::Control;
    QTest::newRow("NUL in the executable") << "Rock" << QString("a") + QChar(0) + "b" << Unwritable::Control;
    QTest::newRow("half a surrogate pair") << QString("Ro") + QChar(0xD83C) + "ck"
                                           << "" << Unwritable::Control;
}

// A file is written only when reading it gives the profile back as it was; otherwise nothing is
// written and the reason is told.
void TestProfileFile::writeOnlyWhatReadsBack()
{
    QFETCH(QString, name);
    QFETCH(QString, exe);
    QFETCH(profilefile::Unwritable, refusal);
    const profilefile::Contents profile{name, exe, QString::fromLatin1(kEq)};
    // checkWritable gives the refusal without touching the disk, and write must agree with it.
    QCOMPARE(profilefile::checkWritable(profile), refusal);
    const QString path = eqp.path(QStringLiteral("back.eqp"));
    // Removing any file left by an earlier row makes the exists check below mean something.
    QFile::remove(path);
    QCOMPARE(profilefile::write(path, profile), refusal == profilefile::Unwritable::None);
    if (refusal != profilefile::Unwritable::None) {
        QVERIFY(!QFile::exists(path));
        return;
    }
    profilefile::Fault fault = profilefile::Fault::None;
    const std::optional<profilefile::Contents> back = profilefile::read(path, &fault);
    // If the read fails, the message shows the number of the reported fault.
    QVERIFY2(back, qPrintable(QString::number(int(fault))));
    QCOMPARE(back->name, name);
    QCOMPARE(back->exe, exe);
    QCOMPARE(back->eq, profile.eq);
}

// Names are checked against the texts in uniqueName(). A free name is kept. A taken name gets a
// blank and the fixed moment's timestamp. If that is taken too, a counter is added, and because
// "(2)" is taken the result is "(3)". The check is case-sensitive, and an empty name becomes just
// the blank and the timestamp.
void TestProfileFile::uniqueName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");

    QTest::newRow("new") << "Pop"
                         << "Pop";
    QTest::newRow("taken") << "Jazz"
                           << "Jazz 05.03.2024 14:07:09";
    QTest::newRow("taken, and taken with the date") << "Rock"
                                                    << "Rock 05.03.2024 14:07:09 (3)";
    QTest::newRow("other letter case") << "rock"
                                       << "rock";
    QTest::newRow("empty, as the separator") << ""
                                             << " 05.03.2024 14:07:09";
    QTest::newRow("the Add profile entry") << "Add profile"
                                           << "Add profile 05.03.2024 14:07:09";
    // A name that already ends in a timestamp is treated like any other taken name and gets a
    // second one.
    QTest::newRow("a suffixed name") << "Rock 05.03.2024 14:07:09"
                                     << "Rock 05.03.2024 14:07:09 05.03.2024 14:07:09";
}

void TestProfileFile::uniqueName()
{
    QFETCH(QString, name);
    // These stand for the entries already present, including the "Add profile" entry and an empty
    // name.
    const QStringList texts{
        "Add profile", "", "Jazz", "Rock", "Rock 05.03.2024 14:07:09", "Rock 05.03.2024 14:07:09 (2)"};
    // A fixed moment keeps the expected timestamp strings stable.
    const QDateTime now(QDate(2024, 3, 5), QTime(14, 7, 9));
    QTEST(profilenames::uniqueName(name, texts, now), "stored");
}

void TestProfileFile::fileNameFor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");

    QTest::newRow("plain") << "Rock"
                           << "Rock.eqp";
    QTest::newRow("a dot in the name") << "Mix 2.0"
                                       << "Mix 2.0.eqp";
    // The slash and each character Windows refuses are replaced with '_', as are control
    // characters in the next row.
    QTest::newRow("slash") << "AC/DC"
                           << "AC_DC.eqp";
    QTest::newRow("what Windows refuses") << "a\\b:c*d?e\"f<g>h|i"
                                          << "a_b_c_d_e_f_g_h_i.eqp";
    QTest::newRow("control characters") << "Tab\there\x01"
                                        << "Tab_here_.eqp";
    // Trailing dots and blanks are stripped. A name made only of dots leaves nothing, so the
    // result is empty with no extension.
    QTest::newRow("dots and blanks at the end") << "Rock. . "
                                                << "Rock.eqp";
    QTest::newRow("only dots") << ".."
                               << "";
    QTest::newRow("non-Latin") << "Рок «Live»"
                               << "Рок «Live».eqp";
    // File systems take 255 bytes (Linux) or 255 UTF-16 units (Windows) for a name.
    QTest::newRow("255 characters") << QString(255, 'W') << QString(251, 'W') + ".eqp";
    // As with 255 W, cut to 251 so that adding ".eqp" gives 255, two-byte letters are cut by
    // bytes: 125 × 2 + 4 = 254, while 126 would give 256.
    QTest::newRow("Cyrillic, two bytes each")
        << QString(200, QChar(0x0416)) << QString(125, QChar(0x0416)) + ".eqp";
    // Cutting at 251 would leave a trailing blank, which is stripped, so 250 W remain.
    QTest::newRow("cut before a blank")
        << QString(250, 'W') + " x" + QString(10, 'W') << QString(250, 'W') + ".eqp";
    const QString note = QString::fromUcs4(U"\U0001F3B5");
    // Each note is 4 UTF-8 bytes: 2 + 62 × 4 + 4 = 254, and 63 notes would pass 255. A pair is
    // never split.
    QTest::newRow("a pair of surrogates stays whole")
        << QStringLiteral("ab") + note.repeated(100) << QStringLiteral("ab") + note.repeated(62) + ".eqp";
}

void TestProfileFile::fileNameFor()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    const QString suggested = profilenames::fileNameFor(name, QStringLiteral("eqp"));
    QCOMPARE(suggested, file);
    // Both limits hold for every row, in UTF-16 units and in UTF-8 bytes.
    QVERIFY(suggested.size() <= 255 && suggested.toUtf8().size() <= 255);
}

QTEST_MAIN(TestProfileFile)
#include "test_profile_file.moc"
