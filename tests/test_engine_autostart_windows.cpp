// Starting with Windows: set_run keeps the command line as the value "KVOR Sound" of the user's Run key,
// get_run reports it and null removes it. Read back from the registry itself.
#include "autostart.h"
#include "test_engine_exports.h"

#include <QSettings>
#include <QtTest>

namespace
{

const QString kRunKey =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString kValue = QStringLiteral("KVOR Sound");

QVariant runValue(const QString& name = kValue)
{
    return QSettings(kRunKey, QSettings::NativeFormat).value(name);
}

} // namespace

class TestEngineAutostartWindows : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        set_run(nullptr);
        QSettings(kRunKey, QSettings::NativeFormat).setValue("Another program", "\"C:\\other.exe\"");
    }

    void cleanup()
    {
        set_run(nullptr);
        QSettings(kRunKey, QSettings::NativeFormat).remove("Another program");
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << "\"C:\\KVOR\\kvorsound.exe\" /min";
        QTest::newRow("spaces")
            << "\"C:\\Users\\me\\AppData\\Local\\Programs\\KVOR Sound\\kvorsound.exe\" /min";
        QTest::newRow("not Latin") << "\"C:\\Программы\\звук \U0001F3B5\\kvorsound.exe\" /min";
        QTest::newRow("percent and dollar") << "\"C:\\100% $HOME\\kvorsound.exe\" /min";
    }

    // The value holds exactly the line handed over; others' values stay; null removes only ours.
    void roundTrip()
    {
        QFETCH(QString, line);
        QCOMPARE(get_run(), 0);
        QVERIFY(!runValue().isValid());
        set_run(line.toUtf8().constData());
        QCOMPARE(get_run(), 1);
        QCOMPARE(runValue().toString(), line);
        set_run(nullptr);
        QCOMPARE(get_run(), 0);
        QVERIFY(!runValue().isValid());
        set_run(nullptr); // removing what is not there is fine
        QCOMPARE(get_run(), 0);
        QCOMPARE(runValue("Another program").toString(), QStringLiteral("\"C:\\other.exe\""));
    }

    // An entry made by someone else (the user, an older version) is reported and replaced.
    void existingEntry()
    {
        QSettings(kRunKey, QSettings::NativeFormat).setValue(kValue, "\"C:\\old\\kvorsound.exe\"");
        QCOMPARE(get_run(), 1);
        set_run("\"C:\\new\\kvorsound.exe\" /min");
        QCOMPARE(runValue().toString(), QStringLiteral("\"C:\\new\\kvorsound.exe\" /min"));
    }

    void badCommandLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("unclosed quote") << "\"C:\\KVOR\\kvorsound.exe /min";
        QTest::newRow("empty program") << "\"\" /min";
    }

    // A line naming no program writes nothing and keeps an existing entry.
    void badCommandLines()
    {
        QFETCH(QString, line);
        set_run("\"C:\\KVOR\\kvorsound.exe\" /min");
        QVERIFY(!setAutostart(line.toUtf8().constData()));
        set_run(line.toUtf8().constData());
        QCOMPARE(get_run(), 1);
        QCOMPARE(runValue().toString(), QStringLiteral("\"C:\\KVOR\\kvorsound.exe\" /min"));
    }
};

QTEST_APPLESS_MAIN(TestEngineAutostartWindows)
#include "test_engine_autostart_windows.moc"
