// The program as a whole process: one instance per user, start-up failures, a clean quit.
#include "programrun.h"

#include <QCryptographicHash>
#include <QtTest>

#include <csignal>
#include <unistd.h>

class TestAppProcess : public QObject
{
    Q_OBJECT

private slots:
    void secondStartIsRefusedAndQuitStopsTheEngine();
    void startAfterKillSucceeds();
    void missingConfigFolderEndsWithMinusOne();
    void missingEngineStillRuns();
    void engineLackingExportsStillRuns();
    void damagedDatabaseIsLeftAlone();
    void readOnlyConfigFolder();
};

void TestAppProcess::secondStartIsRefusedAndQuitStopsTheEngine()
{
    ProgramRun run;
    QProcess* first = run.start();
    QVERIFY(run.waitForStarts(1));

    QProcess* second = run.start();
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(run.engineCalls("start_engine"), 1);
    QCOMPARE(first->state(), QProcess::Running);

    QVERIFY(ProgramRun::quit(first));
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);
    const QStringList log = run.engineLog();
    QCOMPARE(log.first(), QStringLiteral("get_run"));
    QVERIFY(log.contains("start_engine null"));
    QCOMPARE(run.engineCalls("stop_engine"), 1);
    QCOMPARE(log.last(), QStringLiteral("stop_engine"));
    QVERIFY(log.indexOf("start_engine null") < log.indexOf("stop_engine"));

    // After a normal quit a new start succeeds.
    QProcess* third = run.start();
    QVERIFY(run.waitForStarts(2));
    QVERIFY(ProgramRun::quit(third));
}

void TestAppProcess::startAfterKillSucceeds()
{
    ProgramRun run;
    QProcess* first = run.start();
    QVERIFY(run.waitForStarts(1));
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    QVERIFY(first->waitForFinished(5000));

    QProcess* next = run.start();
    QVERIFY(run.waitForStarts(2));
    QCOMPARE(next->state(), QProcess::Running);
    QVERIFY(ProgramRun::quit(next));
}

void TestAppProcess::missingConfigFolderEndsWithMinusOne()
{
    ProgramRun run;
    QVERIFY(QDir(run.path("config")).removeRecursively());
    QProcess* process = run.start();
    QVERIFY(process->waitForFinished(10000));
    QCOMPARE(process->exitCode(), 255); // -1
    QVERIFY(process->readAllStandardError().contains("db init failed"));
    QCOMPARE(run.engineCalls("start_engine"), 0);
}

void TestAppProcess::missingEngineStillRuns()
{
    ProgramRun run(ProgramRun::Engine::None);
    QProcess* process = run.start();
    QByteArray log;
    QTRY_VERIFY_WITH_TIMEOUT((log += process->readAllStandardError()).contains("engine library NOT loaded"),
                             10000);
    QTest::qWait(500);
    QCOMPARE(process->state(), QProcess::Running);
    QVERIFY(ProgramRun::quit(process));
    QCOMPARE(process->exitCode(), 0);
}

void TestAppProcess::engineLackingExportsStillRuns()
{
    ProgramRun run(ProgramRun::Engine::Partial);
    QProcess* process = run.start();
    QVERIFY(run.waitForStarts(1));
    QTest::qWait(500); // the first tick would call update_eq, which this library lacks
    QCOMPARE(process->state(), QProcess::Running);
    QVERIFY(ProgramRun::quit(process));
    QCOMPARE(run.engineLog(), QStringList({"start_engine null", "stop_engine"}));
    QVERIFY(process->readAllStandardError().contains("engine library loaded"));
}

void TestAppProcess::damagedDatabaseIsLeftAlone()
{
    ProgramRun run;
    QFile file(run.path("config/db.sqlite"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 37) % 251));
    file.write(garbage);
    file.close();

    QProcess* process = run.start();
    QVERIFY(run.waitForStarts(1));
    QTest::qWait(500);
    QVERIFY(ProgramRun::quit(process));
    QCOMPARE(process->exitCode(), 0);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), garbage);
}

void TestAppProcess::readOnlyConfigFolder()
{
    ProgramRun run;
    QProcess* first = run.start();
    QVERIFY(run.waitForStarts(1));
    QVERIFY(ProgramRun::quit(first));
    QFile db(run.path("config/db.sqlite"));
    QVERIFY(db.open(QIODevice::ReadOnly));
    const QByteArray before = db.readAll();
    db.close();

    QProcess* second = nullptr;
    if (::geteuid() == 0) {
        // Permissions do not stop root: config/ is mounted read-only in a mount namespace of its own.
        second = run.startThrough({"unshare", "-m", "sh", "-c",
                                   "mount --bind \"$0\" \"$0\" && mount -o remount,ro,bind \"$0\" \"$0\" && "
                                   "exec \"$@\"",
                                   run.path("config")});
        if (second->waitForFinished(1000) && run.engineCalls("start_engine") < 2)
            QSKIP("config/ cannot be made read-only here (no mount namespace for root)");
    } else {
        QFile::setPermissions(run.path("config"), QFile::ReadOwner | QFile::ExeOwner);
        QFile::setPermissions(run.path("config/db.sqlite"), QFile::ReadOwner);
        second = run.start();
    }
    QVERIFY(run.waitForStarts(2));
    QTest::qWait(500);
    QVERIFY(ProgramRun::quit(second));
    QCOMPARE(second->exitCode(), 0);
    QFile::setPermissions(run.path("config"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(db.open(QIODevice::ReadOnly));
    QCOMPARE(db.readAll(), before);
}

QTEST_GUILESS_MAIN(TestAppProcess)
#include "test_app_process.moc"
