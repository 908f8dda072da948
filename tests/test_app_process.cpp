// The program as a whole process: one instance per user, start-up failures, a clean quit.
#include "programrun.h"

#include <QCryptographicHash>
#include <QLocalSocket>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <csignal>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

class TestAppProcess : public QObject
{
    Q_OBJECT

private slots:
    void secondStartIsRefusedAndQuitStopsTheEngine();
    void startAfterKillSucceeds();
    void missingConfigFolderUsesTheDataFolder();
    void installedProgram_data();
    void installedProgram();
    void secondStartShowsTheRunningWindow();
    void quitRequestQuitsInOrder();
    void emptyLockFileDoesNotStopAStart_data();
    void emptyLockFileDoesNotStopAStart();
    void quitSignalDuringStartQuitsInOrder_data();
    void quitSignalDuringStartQuitsInOrder();
    void lockedDatabaseStartsAtOnceAndIsReadOnceFree();
    void missingEngineStillRuns();
    void engineLackingExportsStillRuns();
    void damagedDatabaseIsLeftAlone_data();
    void damagedDatabaseIsLeftAlone();
    void readOnlyConfigFolder();
    void unresponsiveOwnerIsReported();
    void leftOverGuardPaths_data();
    void leftOverGuardPaths();
    void unusableLockPathRefusesTheStart();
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

void TestAppProcess::missingConfigFolderUsesTheDataFolder()
{
    ProgramRun run;
    QVERIFY(QDir(run.path("config")).removeRecursively());
    QProcess* process = run.start();
    QVERIFY(run.waitForStarts(1));
    QVERIFY(ProgramRun::quit(process));
    QCOMPARE(process->exitCode(), 0);
    QVERIFY(QFile::exists(run.path("xdg-data/kvorsound/db.sqlite")));
    QVERIFY(!QFile::exists(run.path("config")));
}

void TestAppProcess::installedProgram_data()
{
    QTest::addColumn<QString>("folder");  // the installed folder: "writable" or "read-only"
    QTest::addColumn<bool>("otherUser");  // started as an ordinary user who does not own it
    QTest::addColumn<bool>("dataFolder"); // the user's data folder can be created
    QTest::newRow("writable folder") << "writable" << false << true;
    QTest::newRow("read-only folder") << "read-only" << false << true;
    QTest::newRow("ordinary user") << "writable" << true << true;
    QTest::newRow("nowhere to write") << "read-only" << false << false;
}

// The program as cmake --install leaves it, started where its users cannot write beside it: the
// database goes to the user's data folder, or, when that cannot be had either, a notice says where
// and why before the program ends with -1.
void TestAppProcess::installedProgram()
{
    QFETCH(QString, folder);
    QFETCH(bool, otherUser);
    QFETCH(bool, dataFolder);
    const bool root = ::geteuid() == 0;
    if (otherUser && !root)
        QSKIP("needs root to start the program as another user (the read-only rows cover this user)");

    ProgramRun run;
    const QString prefix = run.path("prefix");
    QProcess install;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", run.path("menu")); // where the Desktop Entry goes
    install.setProcessEnvironment(env);
    install.start(qEnvironmentVariable("KVOR_CMAKE"),
                  {"--install", qEnvironmentVariable("KVOR_BUILD_DIR"), "--prefix", prefix});
    QVERIFY(install.waitForFinished(60000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
    QVERIFY(QDir(prefix + "/config").isEmpty());
    QVERIFY(QFile::exists(prefix + "/share/man/man1/kvorsound.1"));
    QVERIFY(QFile::remove(prefix + "/libengine.so")); // the spy engine reports the start
    QVERIFY(QFile::copy(run.path("libengine.so"), prefix + "/libengine.so"));
    run.setProgram(prefix + "/kvorsound");
    if (!dataFolder)
        run.setEnvironment("XDG_DATA_HOME", "/proc/kvorsound-data"); // can never be created
    const QString data = dataFolder ? run.path("xdg-data/kvorsound") : QString();

    QStringList wrapper;
    if (otherUser) {
        // nobody owns nothing here but its own runtime, data and log folders.
        for (const char* name : {"runtime", "xdg-data", "log"}) {
            QDir(run.path(".")).mkpath(name);
            QVERIFY(::chown(QFile::encodeName(run.path(name)).constData(), 65534, 65534) == 0);
        }
        QVERIFY(::chmod(QFile::encodeName(run.path(".")).constData(), 0755) == 0);
        run.setEnvironment("SPY_ENGINE_LOG", run.path("log/spy.log"));
        run.setEnvironment("HOME", run.path("log"));
        wrapper = QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    } else if (folder == "read-only" && root) {
        // Permissions do not stop root: the folder is mounted read-only in a mount namespace of its own.
        QString whyNot;
        wrapper = ProgramRun::readOnlyMountWrapper(prefix, &whyNot);
        if (wrapper.isEmpty())
            QSKIP(qPrintable(whyNot));
    } else if (folder == "read-only") {
        QVERIFY(QFile::setPermissions(prefix + "/config", QFile::ReadOwner | QFile::ExeOwner));
    }
    QProcess* process = run.startThrough(wrapper);
    const auto engineStarts = [&] {
        QFile log(otherUser ? run.path("log/spy.log") : run.path("spy.log"));
        return log.open(QIODevice::ReadOnly) && log.readAll().contains("start_engine");
    };

    if (!dataFolder) {
        QByteArray log;
        QTRY_VERIFY2_WITH_TIMEOUT((log += process->readAllStandardError()).contains("db init failed"),
                                  log.constData(), 10000);
        QVERIFY(log.contains("cannot be opened"));
        QVERIFY(log.contains("/proc/kvorsound-data/kvorsound/db.sqlite")); // where, the last place tried
        QTest::qWait(300);
        QCOMPARE(process->state(), QProcess::Running); // the notice waits for the user
        QVERIFY(ProgramRun::quit(process));            // or for the session to end
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 255); // -1
        QVERIFY(!engineStarts());
        QVERIFY(QDir(prefix + "/config").isEmpty());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(engineStarts() || process->state() == QProcess::NotRunning, 10000);
    QVERIFY2(engineStarts(), process->readAllStandardError().constData());
    QVERIFY(ProgramRun::quit(process));
    QCOMPARE(process->exitCode(), 0);
    const bool beside = folder == "writable" && !otherUser;
    QCOMPARE(QFile::exists(prefix + "/config/db.sqlite"), beside);
    QCOMPARE(QFile::exists(data + "/db.sqlite"), !beside);
    QFile::setPermissions(prefix + "/config", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestAppProcess::secondStartShowsTheRunningWindow()
{
    ProgramRun run;
    QProcess* first = run.start({"/min"});
    QVERIFY(run.waitForStarts(1));
    QTest::qWait(300);
    QVERIFY(!first->readAllStandardError().contains("window shown"));

    for (int start = 1; start <= 2; ++start) {
        QProcess* second = run.start();
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QByteArray log;
        QTRY_VERIFY_WITH_TIMEOUT(
            (log += first->readAllStandardError()).contains("window shown for a later start"), 5000);
        QCOMPARE(log.count("window shown for a later start"), 1);
    }
    QCOMPARE(run.engineCalls("start_engine"), 1);
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(ProgramRun::quit(first));
    QCOMPARE(first->exitCode(), 0);

    // The guard is the user's: a user with a runtime folder of their own starts a copy of their own.
    QProcess* alone = run.start();
    QVERIFY(run.waitForStarts(2));
    run.setEnvironment("XDG_RUNTIME_DIR", run.path("xdg-config")); // another folder, made private
    QDir(run.path(".")).mkpath("xdg-config");
    QFile::setPermissions(run.path("xdg-config"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess* other = run.start();
    QVERIFY(run.waitForStarts(3));
    QVERIFY(ProgramRun::quit(other));
    QVERIFY(ProgramRun::quit(alone));
}

// What the Windows setup program asks of a running copy before it replaces the program: to quit, the
// orderly way. Other lines on the channel change nothing.
void TestAppProcess::quitRequestQuitsInOrder()
{
    ProgramRun run;
    QProcess* program = run.start({"/min"});
    QVERIFY(run.waitForStarts(1));
    const auto ask = [&run](const QByteArray& request) {
        QLocalSocket socket;
        socket.connectToServer(run.path("runtime/eq_run_protect2.socket"));
        QVERIFY(socket.waitForConnected(5000));
        socket.write(request);
        QVERIFY(socket.waitForBytesWritten(5000));
        socket.waitForDisconnected(5000); // the copy hangs up once it has read the line
    };
    ask("quit now\n");
    ask("Quit\n");
    QTest::qWait(300);
    QCOMPARE(program->state(), QProcess::Running);

    ask("quit\n");
    QVERIFY(program->waitForFinished(10000));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    QCOMPARE(run.engineLog().last(), QStringLiteral("stop_engine"));
}

void TestAppProcess::emptyLockFileDoesNotStopAStart_data()
{
    QTest::addColumn<int>("ageDays");
    QTest::newRow("fresh") << 0;
    QTest::newRow("days old") << 3;
}

void TestAppProcess::emptyLockFileDoesNotStopAStart()
{
    QFETCH(int, ageDays);
    ProgramRun run;
    // What a kill between creating the lock file and writing into it leaves behind.
    QFile lock(run.path("runtime/eq_run_protect2.lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    QVERIFY(
        lock.setFileTime(QDateTime::currentDateTime().addDays(-ageDays), QFileDevice::FileModificationTime));
    lock.close();
    QProcess* process = run.start();
    QVERIFY(run.waitForStarts(1));
    QVERIFY(ProgramRun::quit(process));
    QCOMPARE(process->exitCode(), 0);
}

void TestAppProcess::quitSignalDuringStartQuitsInOrder_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// The signal is raised before the program runs, blocked, so it is pending from its first instruction
// on: the earliest a logout can reach it.
void TestAppProcess::quitSignalDuringStartQuitsInOrder()
{
    QFETCH(int, signal);
    ProgramRun run;
    QProcess* process = run.startThrough(
        {QCoreApplication::applicationFilePath(), "--raise-and-exec", QString::number(signal)});
    QVERIFY(process->waitForFinished(10000));
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    QCOMPARE(run.engineCalls("start_engine"), 1);                    // the window was built,
    QCOMPARE(run.engineLog().last(), QStringLiteral("stop_engine")); // then the program quit in order

    QProcess* next = run.start(); // and left no guard behind
    QVERIFY(run.waitForStarts(2));
    QVERIFY(ProgramRun::quit(next));
}

// Another program holds the database locked: the window comes up at once, tells the user, writes
// nothing, and reads the database once it is free.
void TestAppProcess::lockedDatabaseStartsAtOnceAndIsReadOnceFree()
{
    ProgramRun run;
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "locker");
    db.setDatabaseName(run.path("config/db.sqlite"));
    QVERIFY(db.open());
    {
        QSqlQuery query(db);
        for (const char* statement :
             {"CREATE TABLE options(lang TEXT, en INT)", "INSERT INTO options VALUES('eng',2)",
              "CREATE TABLE profiles(id INTEGER PRIMARY KEY NOT NULL, name TEXT, exe TEXT, type INT, eq "
              "TEXT)",
              "INSERT INTO profiles VALUES(1,'Rock','',0,'1,2,3,4,5,6,7,8,9,10,11')",
              "INSERT INTO profiles VALUES(2,'Jazz','',1,'24,0,24,0,24,0,24,0,24,0,24')"})
            QVERIFY2(query.exec(statement), statement);
        QVERIFY(query.exec("BEGIN EXCLUSIVE"));
        QFile file(run.path("config/db.sqlite"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();

        QElapsedTimer clock;
        clock.start();
        QProcess* process = run.start();
        QVERIFY(run.waitForStarts(1, 5000));
        const qint64 startMs = clock.elapsed();
        QVERIFY2(startMs < 2500, qPrintable(QString::number(startMs))); // it took 15 s
        QCOMPARE(run.engineLog().filter("start_engine").first(), QStringLiteral("start_engine null"));
        QByteArray log;
        QTRY_VERIFY_WITH_TIMEOUT(
            (log += process->readAllStandardError()).contains("in use by another program"), 2000);
        QTest::qWait(700);
        QVERIFY(file.seek(0));
        QCOMPARE(file.readAll(), before);
        QVERIFY(!QFile::exists(run.path("config/db.sqlite-journal")));

        const auto profilesHandedOver = [&run] {
            return run.engineLog().filter(QRegularExpression("^update_eq 2 ")).size();
        };
        QCOMPARE(profilesHandedOver(), 0);
        QVERIFY(query.exec("ROLLBACK"));
        QTRY_VERIFY_WITH_TIMEOUT(profilesHandedOver() > 0, 3000);
        const QString update = run.engineLog().filter("update_eq 2 ").last();
        QVERIFY2(update.endsWith("[1||0,24,0,24,0,24,0,24,0,24,0]"), qPrintable(update));
        QVERIFY(ProgramRun::quit(process));
        QCOMPARE(process->exitCode(), 0);

        // What was stored before stays: the language, the switch, the applied profile and its levels.
        QVERIFY(query.exec("SELECT lang||en FROM options") && query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("eng2"));
        QVERIFY(query.exec("SELECT group_concat(name||type||eq, ' ') FROM profiles") && query.next());
        QCOMPARE(query.value(0).toString(),
                 QStringLiteral("Rock01,2,3,4,5,6,7,8,9,10,11 Jazz124,0,24,0,24,0,24,0,24,0,24"));
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("locker");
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

void TestAppProcess::damagedDatabaseIsLeftAlone_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("garbage") << "garbage";
    QTest::newRow("zeroed") << "zeroed";
    QTest::newRow("truncated") << "truncated";
}

// The user is told where and what, and the program waits for an answer; the file stays as it was.
void TestAppProcess::damagedDatabaseIsLeftAlone()
{
    QFETCH(QString, damage);
    ProgramRun run;
    QFile file(run.path("config/db.sqlite"));
    QByteArray content;
    if (damage == "garbage") {
        for (int i = 0; i < 4096; ++i)
            content.append(char((i * 37) % 251));
    } else {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "seed");
            db.setDatabaseName(file.fileName());
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec("CREATE TABLE profiles(id INTEGER PRIMARY KEY NOT NULL, name TEXT, exe TEXT, "
                               "type INT, eq TEXT)"));
            for (int i = 0; i < 60; ++i)
                QVERIFY(query.exec(QString("INSERT INTO profiles VALUES(%1,'p%1','%2',0,NULL)")
                                       .arg(i)
                                       .arg(QString(300, 'x'))));
        }
        QSqlDatabase::removeDatabase("seed");
        QVERIFY(file.open(QIODevice::ReadOnly));
        content = file.readAll();
        file.close();
        if (damage == "zeroed")
            content.fill('\0');
        else
            content.truncate(content.size() / 2);
    }
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    QProcess* process = run.start();
    QByteArray log;
    const QByteArray told = QFile::encodeName(QDir::toNativeSeparators(file.fileName())) + " is damaged (";
    QTRY_VERIFY_WITH_TIMEOUT((log += process->readAllStandardError()).contains(told), 10000);
    QTest::qWait(300);
    QCOMPARE(process->state(), QProcess::Running); // the question waits for the user
    QVERIFY(ProgramRun::quit(process));
    QCOMPARE(process->exitCode(), 0);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
    QVERIFY(!QFile::exists(file.fileName() + "-journal"));
}

void TestAppProcess::readOnlyConfigFolder()
{
    ProgramRun run;
    QProcess* first = run.start();
    QVERIFY(run.waitForStarts(1));
    QVERIFY(ProgramRun::quit(first));
    {
        QSqlDatabase seed = QSqlDatabase::addDatabase("QSQLITE", "seed");
        seed.setDatabaseName(run.path("config/db.sqlite"));
        QVERIFY(seed.open());
        QVERIFY(QSqlQuery(seed).exec("CREATE TABLE profiles(id INTEGER PRIMARY KEY NOT NULL, name TEXT, exe "
                                     "TEXT, type INT, eq TEXT)"));
        QVERIFY(QSqlQuery(seed).exec("INSERT INTO profiles VALUES(1,'Rock','',1,'0,1,2,3,4,5,6,7,8,9,10')"));
    }
    QSqlDatabase::removeDatabase("seed");
    QFile db(run.path("config/db.sqlite"));
    QVERIFY(db.open(QIODevice::ReadOnly));
    const QByteArray before = db.readAll();
    db.close();

    QProcess* second = nullptr;
    if (::geteuid() == 0) {
        // Permissions do not stop root: config/ is mounted read-only in a mount namespace of its own.
        QString whyNot;
        const QStringList wrapper = ProgramRun::readOnlyMountWrapper(run.path("config"), &whyNot);
        if (wrapper.isEmpty())
            QSKIP(qPrintable(whyNot));
        second = run.startThrough(wrapper);
    } else {
        QFile::setPermissions(run.path("config"), QFile::ReadOwner | QFile::ExeOwner);
        QFile::setPermissions(run.path("config/db.sqlite"), QFile::ReadOwner);
        second = run.start();
    }
    QVERIFY(run.waitForStarts(2));
    // The user's profiles are read where they are, and the user is told why changes are not saved.
    QByteArray log;
    QTRY_VERIFY_WITH_TIMEOUT((log += second->readAllStandardError()).contains("database read-only"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!run.engineLog().filter(QRegularExpression("^update_eq 1 ")).isEmpty(), 5000);
    QVERIFY(!QFile::exists(run.path("xdg-data/kvorsound/db.sqlite")));
    QVERIFY(ProgramRun::quit(second));
    QCOMPARE(second->exitCode(), 0);
    QFile::setPermissions(run.path("config"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(db.open(QIODevice::ReadOnly));
    QCOMPARE(db.readAll(), before);
}

// A copy that holds the guard but does not answer a later start: the later start says so within its
// wait and ends, instead of ending without a word.
void TestAppProcess::unresponsiveOwnerIsReported()
{
    ProgramRun run;
    QFile lock(run.path("runtime/eq_run_protect2.lock"));
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QVERIFY(::flock(lock.handle(), LOCK_EX | LOCK_NB) == 0); // as flock(1) would hold it
    QProcess* process = run.start();
    QByteArray log;
    QTRY_VERIFY_WITH_TIMEOUT((log += process->readAllStandardError()).contains("does not answer"), 10000);
    QCOMPARE(process->state(), QProcess::Running); // the notice waits for the user
    QVERIFY(ProgramRun::quit(process));
    QCOMPARE(process->exitCode(), 1);
    QCOMPARE(run.engineCalls("start_engine"), 0);
    lock.close();

    // Once the owner is gone, a start runs.
    QProcess* next = run.start();
    QVERIFY(run.waitForStarts(1));
    QVERIFY(ProgramRun::quit(next));
}

void TestAppProcess::leftOverGuardPaths_data()
{
    QTest::addColumn<QString>("path"); // in the runtime folder
    QTest::addColumn<QString>("kind");
    QTest::newRow("file at the socket's place") << "eq_run_protect2.socket"
                                                << "file";
    QTest::newRow("folder at the socket's place") << "eq_run_protect2.socket"
                                                  << "folder";
    QTest::newRow("folder at the lock's place") << "eq_run_protect2.lock"
                                                << "folder";
    QTest::newRow("dangling link at the lock's place") << "eq_run_protect2.lock"
                                                       << "dangling link";
    QTest::newRow("link at the lock's place") << "eq_run_protect2.lock"
                                              << "link";
}

// Whatever an earlier run or another program left at the guard's paths: one copy runs, a later start
// brings its window back, and an orderly quit leaves nothing behind.
void TestAppProcess::leftOverGuardPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, kind);
    ProgramRun run;
    const QString at = run.path("runtime/" + path);
    if (kind == "file") {
        QFile file(at);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("left over");
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(at + "/inside"));
    } else {
        const QString target = kind == "link" ? run.path("elsewhere.lock") : run.path("nowhere/x");
        if (kind == "link")
            QVERIFY(QFile(target).open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(target, at));
    }
    QProcess* first = run.start({"/min"});
    QVERIFY(run.waitForStarts(1));

    QProcess* second = run.start();
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitCode(), 0);
    QByteArray log;
    QTRY_VERIFY_WITH_TIMEOUT(
        (log += first->readAllStandardError()).contains("window shown for a later start"), 5000);
    QCOMPARE(run.engineCalls("start_engine"), 1);
    QVERIFY(ProgramRun::quit(first));
    QCOMPARE(first->exitCode(), 0);
    QCOMPARE(QDir(run.path("runtime")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList());
    if (kind == "link")
        QVERIFY(QFile::exists(run.path("elsewhere.lock"))); // the link went, not what it pointed to
}

// Where no lock can be had at all, two copies could run: the start is refused, and the user told why.
void TestAppProcess::unusableLockPathRefusesTheStart()
{
    if (::geteuid() != 0)
        QSKIP("needs root to mount the runtime folder read-only (the runtime folder must stay private, so "
              "permissions cannot do it)");
    ProgramRun run;
    QString whyNot;
    const QStringList wrapper = ProgramRun::readOnlyMountWrapper(run.path("runtime"), &whyNot);
    if (wrapper.isEmpty())
        QSKIP(qPrintable(whyNot));
    QProcess* process = run.startThrough(wrapper);
    QByteArray log;
    QTRY_VERIFY2_WITH_TIMEOUT((log += process->readAllStandardError()).contains("cannot make sure"),
                              log.constData(), 10000);
    QCOMPARE(log.count("instance lock unusable"), 1);
    QVERIFY(log.contains(QFile::encodeName(run.path("runtime/eq_run_protect2.lock"))));
    QCOMPARE(process->state(), QProcess::Running); // the notice waits for the user
    QVERIFY(ProgramRun::quit(process));
    QCOMPARE(process->exitCode(), 1);
    QCOMPARE(run.engineCalls("start_engine"), 0);
}

// "--raise-and-exec <signal> <program> <arguments>": raises the signal with it blocked, then runs the
// program, which starts with the signal pending.
int main(int argc, char* argv[])
{
    if (argc > 3 && qstrcmp(argv[1], "--raise-and-exec") == 0) {
        const int signal = std::atoi(argv[2]);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signal);
        ::sigprocmask(SIG_BLOCK, &set, nullptr);
        ::raise(signal);
        ::execv(argv[3], argv + 3);
        return 127;
    }
    QCoreApplication app(argc, argv);
    TestAppProcess test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_app_process.moc"
