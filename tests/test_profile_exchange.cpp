// Exporting the selected profile to a ".eqp" file and importing such files into the main window.
#include "test_profile_eq.h"

#include "test_profile_modal.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCodec>

using profile_eq::Window;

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
    QSqlQuery query(
        QStringLiteral("SELECT COUNT(*) FROM profiles WHERE name IS NULL OR exe IS NULL OR eq IS NULL"));
    return query.next() ? query.value(0).toInt() : -1;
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
    QString file(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("f%1.eqp").arg(++files));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Imports the files with the import button, as the chooser returns them.
    static void importFiles(Window& window, const QStringList& paths)
    {
        FileDialogs::setNextAnswers({paths});
        modal::press(window.eq.get(), QStringLiteral("button_import"));
    }

    QTemporaryDir dir;
    int files = 0;
};

void TestProfileExchange::roundTrip()
{
    Window window({"Rock|game.exe|1|" + kLoud, "Jazz||0|" + kFlat});
    const QString path = dir.filePath(QStringLiteral("rock.eqp"));
    FileDialogs::setNextAnswers({{path}});
    modal::press(window.eq.get(), QStringLiteral("button_export"));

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

    QCOMPARE(markDates(Window::rows(), from, to),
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
    Window window(seeded);
    QStringList paths;
    for (const QByteArray& bytes : contents)
        paths << file(bytes);

    const QDateTime from = QDateTime::currentDateTime();
    importFiles(window, paths);
    const QDateTime to = QDateTime::currentDateTime();

    QCOMPARE(markDates(Window::rows(), from, to), seeded + added);
    QCOMPARE(rowsWithNull(), 0);
    QCOMPARE(window.names().size(), 2 + added.size());
    QCOMPARE(window.combo()->currentText(), QStringLiteral("Rock"));
    QCOMPARE(window.markedRow(), window.combo()->currentIndex());
}

void TestProfileExchange::importWithoutTable()
{
    Window window({}, false);
    importFiles(window, {file("Rock\n\n" + kEq + "\n")});

    QCOMPARE(profile_eq::logged().filter(QStringLiteral("insert")),
             QStringList{"failed to insert new profile"});
    // Inserted with type 0; being the only profile, the refill then applies it.
    QCOMPARE(Window::rows(), QStringList{"Rock||1|" + kLoud});
    QCOMPARE(window.names(), QStringList{"Rock"});
}

void TestProfileExchange::hostileFilesAmongGood()
{
    Window window({"Jazz|player|1|" + kLoud});
    const QString huge = dir.filePath(QStringLiteral("huge.eqp"));
    {
        QFile f(huge);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(QByteArray(1 << 20, 'a')), qint64(1 << 20));
        QVERIFY(f.resize(300ll << 20)); // the rest of the 300 MB line is a hole of zeros
    }
    const QStringList paths{
        file("A\n\n" + kEq + "\n"),
        file(QByteArray()),
        file(QByteArray("\x7f"
                        "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0",
                        20)),
        file("Bad \xc3\x28 UTF-8\n\n" + kEq + "\n"),
        file(QByteArray("Jazz\n\0\0\0\n", 9) + kEq + "\n"),
        file(QTextCodec::codecForName("UTF-16LE")
                 ->fromUnicode(QStringLiteral("U16\r\n\r\n12\r\n"))), // with its mark
        file("Mac\r\r" + kEq + "\r"),
        huge,
        dir.filePath(QStringLiteral("missing.eqp")),
        dir.path(),
        file("Z\n\n" + kEq + "\n"),
    };
    importFiles(window, paths);

    QCOMPARE(Window::rows(), QStringList({"Jazz|player|1|" + kLoud, "A||0|" + kLoud, "U16||0|12",
                                          "Mac||0|" + kLoud, "Z||0|" + kLoud}));
    QCOMPARE(profile_eq::logged().filter(QStringLiteral("failed")), QStringList());
    QCOMPARE(window.combo()->currentText(), QStringLiteral("Jazz"));
}

void TestProfileExchange::cancelled()
{
    Window window({"Jazz||1|" + kLoud});
    QDir::setCurrent(dir.path()); // where a bare file name would go
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    FileDialogs::setNextAnswers({{}, {}});
    modal::press(window.eq.get(), QStringLiteral("button_export"));
    modal::press(window.eq.get(), QStringLiteral("button_import"));
    QCOMPARE(FileDialogs::questions().size(), 2);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
    QCOMPARE(Window::rows(), QStringList{"Jazz||1|" + kLoud});
}

QTEST_MAIN(TestProfileExchange)
#include "test_profile_exchange.moc"
