// The setup program of the Windows build, run silently as a user would: it installs into the user's
// programs folder with a Start menu entry and an uninstall entry, the installed program starts and
// creates its database, and the silent uninstall removes the program but keeps the profiles unless
// /REMOVEPROFILES asks for them too. An update or an uninstall while the program runs has it quit
// first (Windows would keep its files).
#include "app/version.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

namespace
{

const QString kUninstallKey =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KVOR Sound");

// The setup program as built; a path of the Linux build machine is one of Wine's drive Z:.
QString setupProgram()
{
    const QString path = QStringLiteral(KVOR_SETUP_FILE);
    return path.startsWith('/') ? "Z:" + path : path;
}

// Runs one statement on the database file; the first value it gives, or an invalid one.
QVariant query(const QString& file, const QString& statement)
{
    QVariant result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(file);
        QSqlQuery q(db);
        if (db.open() && q.exec(statement) && q.next())
            result = q.value(0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return result;
}

} // namespace

class TestWindowsSetup : public QObject
{
    Q_OBJECT
    const QString installDir =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Programs/KVOR Sound";
    const QString shortcut =
        QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + "/KVOR Sound.lnk";

    void install() { QCOMPARE(QProcess::execute(setupProgram(), {"/S"}), 0); }

    // The uninstaller hands over to a copy of itself and returns at once: wait for its work.
    void uninstall(const QStringList& options)
    {
        QVERIFY(QProcess::startDetached(installDir + "/uninstall.exe", QStringList{"/S"} + options));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(installDir + "/uninstall.exe"), 60000);
        QTest::qWait(500); // its last removals
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(setupProgram()), qPrintable(setupProgram()));
        QDir(installDir).removeRecursively();
    }

    void installStartUninstall()
    {
        install();
        for (const char* file :
             {"kvorsound.exe", "engine.dll", "Qt5Core.dll", "Qt5Gui.dll", "Qt5Widgets.dll", "Qt5Sql.dll",
              "libstdc++-6.dll", "libwinpthread-1.dll", "platforms/qwindows.dll", "sqldrivers/qsqlite.dll",
              "lang/eq_eng.qm", "lang/eq_rus.qm", "fonts/NotoSans-Regular.ttf", "fonts/NotoSans-Bold.ttf",
              "fonts/NotoSans-LICENSE.txt", "uninstall.exe"})
            QVERIFY2(QFile::exists(installDir + '/' + file), file);
        QVERIFY(QDir(installDir + "/config").isEmpty());
        QVERIFY(QFile::exists(shortcut));
        QSettings entry(kUninstallKey, QSettings::NativeFormat);
        QCOMPARE(entry.value("DisplayName").toString(), QStringLiteral("KVOR Sound"));
        QCOMPARE(entry.value("DisplayVersion").toString(), QString::fromLatin1(kVersion)); // as in Settings
        QVERIFY(entry.value("UninstallString").toString().contains("uninstall.exe"));

        // The installed program starts and creates its database beside itself.
        const QString database = installDir + "/config/db.sqlite";
        QProcess program;
        const auto end = qScopeGuard([&program] {
            program.kill();
            program.waitForFinished(10000);
        });
        program.start(installDir + "/kvorsound.exe", QStringList());
        QVERIFY(program.waitForStarted(30000));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(database), 30000);
        QTest::qWait(1000);
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        QVERIFY(program.waitForFinished(10000));
        // A profile of the user's.
        query(database, "CREATE TABLE profiles(id INTEGER PRIMARY KEY, name TEXT)");
        query(database, "INSERT INTO profiles(name) VALUES ('Mine')");
        const QString mine = "SELECT name FROM profiles";
        QCOMPARE(query(database, mine).toString(), QStringLiteral("Mine"));

        // Uninstalled: the program goes, the profiles stay.
        uninstall({});
        QVERIFY(!QFile::exists(installDir + "/kvorsound.exe"));
        QVERIFY(!QFile::exists(installDir + "/engine.dll"));
        QVERIFY(!QDir(installDir + "/lang").exists());
        QVERIFY(!QDir(installDir + "/platforms").exists());
        QVERIFY(!QFile::exists(shortcut));
        QVERIFY(!QSettings(kUninstallKey, QSettings::NativeFormat).contains("DisplayName"));
        QCOMPARE(QDir(installDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"config"});
        QCOMPARE(query(database, mine).toString(), QStringLiteral("Mine"));

        // Installed again, the profiles are there; asked to, the uninstaller removes them as well.
        install();
        QCOMPARE(query(database, mine).toString(), QStringLiteral("Mine"));
        uninstall({"/REMOVEPROFILES"});
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(installDir).exists(), 10000);
    }

    // The setup program and the uninstaller ask a running copy to quit, and it quits the orderly way.
    void runningCopyQuitsFirst()
    {
        install();
        const QString database = installDir + "/config/db.sqlite";
        QProcess program;
        const auto end = qScopeGuard([&program] {
            program.kill();
            program.waitForFinished(10000);
        });
        const auto startProgram = [&] {
            program.start(installDir + "/kvorsound.exe", {"/min"});
            QVERIFY(program.waitForStarted(30000));
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(database), 30000);
            QTest::qWait(1000); // its window, and with it its channel, is up
            QCOMPARE(program.state(), QProcess::Running);
        };
        // The program may have been seen to end while the setup program ran.
        const auto ended = [&program] {
            return program.state() == QProcess::NotRunning || program.waitForFinished(10000);
        };

        startProgram();
        install(); // an update
        QVERIFY(ended());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(QFile::exists(installDir + "/kvorsound.exe"));

        startProgram();
        uninstall({"/REMOVEPROFILES"});
        QVERIFY(ended());
        QCOMPARE(program.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(installDir).exists(), 10000);
    }
};

QTEST_GUILESS_MAIN(TestWindowsSetup)
#include "test_windows_setup.moc"
