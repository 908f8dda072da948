// Exporting the selected profile to a ".eqp" file and importing such files into the main window.
#include "eqfixture.h"
#include "eqpfiles.h"
#include "profiles/filedialogs.h"

#include <QRegularExpression>

namespace
{

const QByteArray kEq("20,14,16,18,12,12,12,10,8,6,4");
const QString kLoud = QString::fromLatin1(kEq);
const QString kFlat = QStringLiteral("12,12,12,12,12,12,12,12,12,12,12");

// The rows with an import's date suffix replaced by "<date>", when the suffix names a moment within
// [from, to].
QStringList markDates(const QStringList& rows, QDateTime from, const QDateTime& to)
{
    static const QRegularExpression suffix(
        QStringLiteral(" (\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d)"));
    from = from.addMSecs(-from.time().msec());
    QStringList out;
    for (QString row : rows) {
        const QRegularExpressionMatch match = suffix.match(row);
        const QDateTime at = QDateTime::fromString(match.captured(1), QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        if (match.hasMatch() && at >= from && at <= to)
            row.replace(match.capturedStart(), match.capturedLength(), QStringLiteral("<date>"));
        out << row;
    }
    return out;
}

int rowsWithNull()
{
    const QVariant count = EqFixture::scalar(
        QStringLiteral("SELECT COUNT(*) FROM profiles WHERE name IS NULL OR exe IS NULL OR eq IS NULL"));
    return count.isValid() ? count.toInt() : -1;
}

} // namespace

class TestProfileExchange : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void import_data();
    void import();
    void importWithoutTable();
    void hostileFilesAmongGood();
    void cancelled();

private:
    // Imports the files with the import button, as the chooser returns them.
    static void importFiles(EqFixture& window, const QStringList& paths)
    {
        FileDialogs::setNextAnswers({paths});
        press(window.eq.get(), QStringLiteral("button_import"));
    }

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

    QList<FileDialogs::Question> asked = FileDialogs::questions();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].caption, QStringLiteral("Set file for export"));
    QCOMPARE(asked[0].path, QStringLiteral("Rock"));
    QCOMPARE(asked[0].filter, QStringLiteral("eqp (*.eqp)"));
    QFile exported(path);
    QVERIFY(exported.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(exported.readAll(), "Rock\ngame.exe\n" + kEq + "\n");

    const QDateTime from = QDateTime::currentDateTime();
    importFiles(window, {path});
    const QDateTime to = QDateTime::currentDateTime();
    asked = FileDialogs::questions();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].caption, QStringLiteral("Select files for import"));
    QCOMPARE(asked[0].filter, QStringLiteral("eqp (*.eqp)"));

    QCOMPARE(markDates(EqFixture::profileRows(), from, to),
             QStringList({"Rock|game.exe|1|" + kLoud, "Jazz||0|" + kFlat, "Rock<date>|game.exe|0|" + kLoud}));
    QCOMPARE(markDates(window.names(), from, to), QStringList({"Jazz", "Rock", "Rock<date>"}));
    QCOMPARE(window.combo()->currentText(), QStringLiteral("Rock"));
}

void TestProfileExchange::import_data()
{
    QTest::addColumn<QByteArrayList>("contents");
    QTest::addColumn<QStringList>("added");

    QTest::newRow("other letter case")
        << QByteArrayList{"rock\nx.exe\n" + kEq + "\n"} << QStringList{"rock|x.exe|0|" + kLoud};
    QTest::newRow("taken name") << QByteArrayList{"Rock\ngame.exe\n" + kEq + "\n"}
                                << QStringList{"Rock<date>|game.exe|0|" + kLoud};
    QTest::newRow("empty first line, as the separator")
        << QByteArrayList{"\nx.exe\n" + kEq + "\n"} << QStringList{"<date>|x.exe|0|" + kLoud};
    QTest::newRow("the Add profile entry")
        << QByteArrayList{"Add profile\n\n" + kEq + "\n"} << QStringList{"Add profile<date>||0|" + kLoud};
    QTest::newRow("two clashing files") << QByteArrayList{"Jazz\n\n" + kEq + "\n", "Jazz\n\n12\n"}
                                        << QStringList{"Jazz<date>||0|" + kLoud, "Jazz<date>||0|12"};
    QTest::newRow("two files with one new name")
        << QByteArrayList{"Pop\n\n" + kEq + "\n", "Pop\na\n\n"} << QStringList{"Pop||0|" + kLoud, "Pop|a|0|"};
    QTest::newRow("standard profile, CR LF")
        << QByteArrayList{"Std\r\n\r\n" + kEq + "\r\n"} << QStringList{"Std||0|" + kLoud};
    QTest::newRow("byte-order mark") << QByteArrayList{"\xEF\xBB\xBF"
                                                       "Bom\n\n" +
                                                       kEq + "\n"}
                                     << QStringList{"Bom||0|" + kLoud};
    QTest::newRow("one line") << QByteArrayList{"Short"} << QStringList{"Short||0|"};
}

void TestProfileExchange::import()
{
    QFETCH(QByteArrayList, contents);
    QFETCH(QStringList, added);
    const QStringList seeded{"Rock|game.exe|1|" + kLoud, "Jazz||0|" + kFlat};
    EqFixture window;
    EqFixture::seedProfiles(seeded);
    window.create();
    QStringList paths;
    for (const QByteArray& bytes : contents)
        paths << eqp.file(bytes);

    const QDateTime from = QDateTime::currentDateTime();
    importFiles(window, paths);
    const QDateTime to = QDateTime::currentDateTime();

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
    importFiles(window, {eqp.file("Rock\n\n" + kEq + "\n")});

    QCOMPARE(EqFixture::debugLines().filter(QStringLiteral("insert")),
             QStringList{"failed to insert new profile"});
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
    const QStringList paths{
        eqp.file("A\n\n" + kEq + "\n"),
        eqp.file(QByteArray()),
        eqp.file(QByteArray("\x7f"
                            "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0",
                            20)),
        eqp.file("Bad \xc3\x28 UTF-8\n\n" + kEq + "\n"),
        eqp.file(QByteArray("Jazz\n\0\0\0\n", 9) + kEq + "\n"),
        eqp.file(utf16(QStringLiteral("U16\r\n\r\n12\r\n"), "UTF-16LE")), // with its mark
        eqp.file("Mac\r\r" + kEq + "\r"),
        huge,
        eqp.path(QStringLiteral("missing.eqp")),
        eqp.folder(),
        eqp.file("Z\n\n" + kEq + "\n"),
    };
    importFiles(window, paths);

    QCOMPARE(EqFixture::profileRows(), QStringList({"Jazz|player|1|" + kLoud, "A||0|" + kLoud, "U16||0|12",
                                                    "Mac||0|" + kLoud, "Z||0|" + kLoud}));
    QCOMPARE(EqFixture::debugLines().filter(QStringLiteral("failed")), QStringList());
    QCOMPARE(window.combo()->currentText(), QStringLiteral("Jazz"));
}

void TestProfileExchange::cancelled()
{
    EqFixture window;
    EqFixture::seedProfiles({"Jazz||1|" + kLoud});
    window.create();
    QDir::setCurrent(eqp.folder()); // where a bare file name would go
    const QStringList before = QDir(eqp.folder()).entryList(QDir::Files);
    FileDialogs::setNextAnswers({{}, {}});
    press(window.eq.get(), QStringLiteral("button_export"));
    press(window.eq.get(), QStringLiteral("button_import"));
    QCOMPARE(FileDialogs::questions().size(), 2);
    QCOMPARE(QDir(eqp.folder()).entryList(QDir::Files), before);
    QCOMPARE(EqFixture::profileRows(), QStringList{"Jazz||1|" + kLoud});
}

QTEST_MAIN(TestProfileExchange)
#include "test_profile_exchange.moc"
