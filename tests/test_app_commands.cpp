// The command line as a user's script meets it: each command with a copy of the program running (which
// carries it out in its window and answers) and without one (it acts on the database and ends), the
// exit codes, names with spaces and non-Latin letters, a locked database, two commands at once.
#include "programrun.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace
{

struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

Outcome finish(QProcess* process)
{
    if (!process->waitForFinished(30000))
        return {};
    return {process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
            QString::fromUtf8(process->readAllStandardOutput()),
            QString::fromUtf8(process->readAllStandardError())};
}

// Rows in id order: Rock, Jazz Club, Поп; the selector lists them by name: Jazz Club, Rock, Поп.
const QStringList kNames{"Rock", "Jazz Club", QStringLiteral("Поп")};

// A database with the three profiles, the named one applied, and the switch on or off.
void seed(const ProgramRun& run, const QString& applied, bool on)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "seed");
        db.setDatabaseName(run.path("config/db.sqlite"));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec("CREATE TABLE options(lang TEXT, en INT)"));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO options VALUES('eng',%1)").arg(on ? 2 : 0)));
        QVERIFY(query.exec("CREATE TABLE profiles(id INTEGER PRIMARY KEY NOT NULL, name TEXT, exe TEXT, "
                           "type INT, eq TEXT)"));
        for (int i = 0; i < kNames.size(); ++i) {
            QVERIFY(query.prepare("INSERT INTO profiles(id,name,exe,type,eq) VALUES(?,?,'',?,?)"));
            query.addBindValue(i + 1);
            query.addBindValue(kNames[i]);
            query.addBindValue(kNames[i] == applied ? 1 : 0);
            query.addBindValue(QStringLiteral("%1,12,12,12,12,12,12,12,12,12,12").arg(i + 3));
            QVERIFY(query.exec());
        }
    }
    QSqlDatabase::removeDatabase("seed");
}

// What the database holds: "on" or "off", the applied profile's name, then every other name.
QString stored(const ProgramRun& run)
{
    QString state;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "read");
        db.setDatabaseName(run.path("config/db.sqlite"));
        if (!db.open())
            return "cannot open";
        QSqlQuery query(db);
        if (query.exec("SELECT en FROM options") && query.next())
            state = query.value(0).toInt() ? "on" : "off";
        query.exec("SELECT name FROM profiles ORDER BY type DESC, id");
        while (query.next())
            state += '|' + query.value(0).toString();
    }
    QSqlDatabase::removeDatabase("read");
    return state;
}

// The id of the profile the engine was last told is applied; 0 when it was last handed the flat
// setting (the switch off), -1 before any list.
int appliedInEngine(const ProgramRun& run)
{
    const QStringList updates = run.engineLog().filter(QRegularExpression("^update_eq "));
    if (updates.isEmpty())
        return -1;
    const QStringList records = updates.last().section(' ', 2).split("] [");
    if (records.size() == 1)
        return 0;
    for (int i = 0; i < records.size(); ++i)
        if (records[i].startsWith("1|") || records[i].startsWith("[1|"))
            return i + 1;
    return -1;
}

// Ends a running copy. Under Wine the copy, on the offscreen platform, has no window that a close
// request could reach: it is killed (what it stored is stored by then).
bool endCopy(QProcess* copy)
{
#ifdef Q_OS_WIN
    copy->kill();
    return copy->waitForFinished(30000);
#else
    return ProgramRun::quit(copy) && copy->exitCode() == 0;
#endif
}

// Under Wine every start takes seconds: there the rows named here stand for the rest, which the
// Linux run covers with the same code.
bool skippedUnderWine()
{
#ifdef Q_OS_WIN
    static const QStringList rows{
        "status json",     "list",       "profile non-Latin",   "profile with a space",
        "unknown profile", "toggle off", "next after the last", "previous",
        "unknown option",  "on"};
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    return !rows.contains(tag.section(", ", 1));
#else
    return false;
#endif
}

} // namespace

class TestAppCommands : public QObject
{
    Q_OBJECT

private slots:
    void commands_data();
    void commands();
    void import_data();
    void import();
    void lockedDatabase_data();
    void lockedDatabase();
    void twoCommandsAtOnce_data();
    void twoCommandsAtOnce();
    void otherArgumentsStillOpenTheWindow_data();
    void otherArgumentsStillOpenTheWindow();
    void helpMatchesTheManualPage();

private:
    // Starts a copy that shows its window, and waits until it has handed the engine its first list.
    static QProcess* startCopy(ProgramRun& run)
    {
        QProcess* copy = run.start({"/min"});
        if (!run.waitForStarts(1, 30000))
            return nullptr;
        QElapsedTimer clock;
        clock.start();
        while (appliedInEngine(run) == -1 && clock.elapsed() < 10000)
            QTest::qWait(50);
        return appliedInEngine(run) == -1 ? nullptr : copy;
    }
    static Outcome command(ProgramRun& run, const QStringList& arguments)
    {
        return finish(run.start(arguments));
    }
};

void TestAppCommands::commands_data()
{
    QTest::addColumn<bool>("running"); // a copy of the program runs
    QTest::addColumn<QString>("applied");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");   // exactly; for help and version, how it starts
    QTest::addColumn<QString>("err");   // a part of it
    QTest::addColumn<QString>("after"); // stored(), when the command changes something

    const QString pop = QStringLiteral("Поп");
    for (const bool running : {false, true}) {
        const auto row = [running](const char* name) {
            QTestData& data = QTest::addRow("%s, %s", running ? "running" : "not running", name);
            data << running;
            return &data;
        };
        // Reading.
        *row("status") << "Rock" << true << QStringList{"--status"} << 0 << "Equalizer: on\nProfile: Rock\n"
                       << ""
                       << "";
        *row("status off") << pop << false << QStringList{"--status"} << 0
                           << QStringLiteral("Equalizer: off\nProfile: Поп\n") << ""
                           << "";
        *row("status json") << pop << false << QStringList{"--status", "--json"} << 0
                            << QStringLiteral("{\"enabled\":false,\"profile\":\"Поп\"}\n") << ""
                            << "";
        *row("list") << "Rock" << true << QStringList{"--list"} << 0
                     << QStringLiteral("  Jazz Club\n* Rock\n  Поп\n") << ""
                     << "";
        *row("list json") << "Jazz Club" << true << QStringList{"--json", "--list"} << 0
                          << QStringLiteral("{\"profiles\":[{\"applied\":true,\"name\":\"Jazz Club\"},"
                                            "{\"applied\":false,\"name\":\"Rock\"},"
                                            "{\"applied\":false,\"name\":\"Поп\"}]}\n")
                          << ""
                          << "";
        *row("help") << "Rock" << true << QStringList{"--help"} << 0 << "Usage: kvorsound [/min]\n"
                     << ""
                     << "";
        if (!running) // neither asks the running copy
            *row("-h") << "Rock" << true << QStringList{"-h"} << 0 << "Usage: kvorsound [/min]\n"
                       << ""
                       << "";
        if (!running)
            *row("version") << "Rock" << true << QStringList{"--version"} << 0 << "kvorsound 1"
                            << ""
                            << "";

        // Applying and switching.
        *row("profile with a space") << "Rock" << true << QStringList{"--profile", "Jazz Club"} << 0 << ""
                                     << ""
                                     << "on|Jazz Club|Rock|" + pop;
        *row("profile non-Latin") << "Rock" << true << QStringList{"--profile=" + pop} << 0 << ""
                                  << ""
                                  << "on|" + pop + "|Rock|Jazz Club";
        *row("profile while off") << "Rock" << false << QStringList{"--profile", pop} << 0 << ""
                                  << ""
                                  << "off|" + pop + "|Rock|Jazz Club";
        *row("profile applied") << "Rock" << true << QStringList{"--profile", "Rock"} << 0 << ""
                                << ""
                                << "on|Rock|Jazz Club|" + pop;
        *row("unknown profile") << "Rock" << true << QStringList{"--profile", "rock"} << 1 << ""
                                << "There is no profile named \"rock\"."
                                << "on|Rock|Jazz Club|" + pop;
        *row("on") << "Rock" << false << QStringList{"--on"} << 0 << ""
                   << ""
                   << "on|Rock|Jazz Club|" + pop;
        *row("on when on") << "Rock" << true << QStringList{"--on"} << 0 << ""
                           << ""
                           << "on|Rock|Jazz Club|" + pop;
        *row("off") << "Rock" << true << QStringList{"--off"} << 0 << ""
                    << ""
                    << "off|Rock|Jazz Club|" + pop;
        *row("toggle on") << "Rock" << true << QStringList{"--toggle"} << 0 << ""
                          << ""
                          << "off|Rock|Jazz Club|" + pop;
        *row("toggle off") << "Rock" << false << QStringList{"--toggle"} << 0 << ""
                           << ""
                           << "on|Rock|Jazz Club|" + pop;
        *row("next") << "Rock" << true << QStringList{"--next"} << 0 << ""
                     << ""
                     << "on|" + pop + "|Rock|Jazz Club";
        *row("next after the last") << pop << true << QStringList{"--next"} << 0 << ""
                                    << ""
                                    << "on|Jazz Club|Rock|" + pop;
        *row("previous") << "Rock" << true << QStringList{"--previous"} << 0 << ""
                         << ""
                         << "on|Jazz Club|Rock|" + pop;
        *row("previous before the first") << "Jazz Club" << true << QStringList{"--previous"} << 0 << ""
                                          << ""
                                          << "on|" + pop + "|Rock|Jazz Club";

        // Usage errors change nothing; the running copy never hears of them.
        const QString unchanged = "on|Rock|Jazz Club|" + pop;
        *row("unknown option") << "Rock" << true << QStringList{"--loud"} << 2 << ""
                               << "Unknown option 'loud'." << unchanged;
        if (running)
            continue;
        *row("two commands") << "Rock" << true << QStringList{"--on", "--next"} << 2 << ""
                             << "Only one command at a time" << unchanged;
        *row("profile without a name") << "Rock" << true << QStringList{"--profile"} << 2 << ""
                                       << "Missing value after '--profile'." << unchanged;
        *row("two profiles") << "Rock" << true << QStringList{"--profile", "Rock", "--profile", pop} << 2
                             << ""
                             << "Only one profile at a time." << unchanged;
        *row("json without status") << "Rock" << true << QStringList{"--off", "--json"} << 2 << ""
                                    << "--json goes with --status or --list." << unchanged;
        *row("stray argument") << "Rock" << true << QStringList{"--off", "Rock"} << 2 << ""
                               << "Unknown argument 'Rock'." << unchanged;
        *row("import without files") << "Rock" << true << QStringList{"--import"} << 2 << ""
                                     << "--import needs at least one file." << unchanged;
        *row("/min with a command") << "Rock" << true << QStringList{"/min", "--off"} << 2 << ""
                                    << "Unknown argument '/min'." << unchanged;
    }
}

void TestAppCommands::commands()
{
    QFETCH(bool, running);
    QFETCH(QString, applied);
    QFETCH(bool, on);
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QString, after);
    if (skippedUnderWine())
        QSKIP("covered by the Linux run");

    ProgramRun run;
    seed(run, applied, on);
    QProcess* copy = running ? startCopy(run) : nullptr;
    QVERIFY(!running || copy);

    const Outcome result = command(run, arguments);
    QVERIFY2(result.code == code, qPrintable(QString::number(result.code) + ": " + result.err));
    if (arguments.contains("--help") || arguments.contains("-h") || arguments.contains("--version"))
        QVERIFY2(result.out.startsWith(out), qPrintable(result.out));
    else
        QCOMPARE(result.out, out);
    if (err.isEmpty())
        QCOMPARE(result.err, QString());
    else
        QVERIFY2(result.err.contains(err), qPrintable(result.err));
    if (code == 2)
        QVERIFY(result.err.contains("Try 'kvorsound --help'."));

    if (!after.isEmpty())
        QCOMPARE(stored(run), after);
    if (running) {
        // The copy did what its window does: the engine follows, and the copy answers as it now stands.
        QCOMPARE(copy->state(), QProcess::Running);
        if (!after.isEmpty()) {
            const bool nowOn = after.startsWith("on");
            const int id = kNames.indexOf(after.section('|', 1, 1)) + 1;
            QTRY_COMPARE_WITH_TIMEOUT(appliedInEngine(run), nowOn ? id : 0, 5000);
            const Outcome status = command(run, {"--status"});
            QCOMPARE(status.out, QStringLiteral("Equalizer: %1\nProfile: %2\n")
                                     .arg(nowOn ? "on" : "off", after.section('|', 1, 1)));
        }
        QVERIFY(endCopy(copy));
        if (!after.isEmpty())
            QCOMPARE(stored(run), after); // and keeps it
    } else {
        QCOMPARE(run.engineCalls("start_engine"), 0); // no window was built
    }
}

void TestAppCommands::import_data()
{
    QTest::addColumn<bool>("running");
    QTest::newRow("not running") << false;
    QTest::newRow("running") << true;
}

// Files named relative to the command's own folder, a name that exists, a name with non-Latin letters,
// and a file that is no profile: the good ones are added as the Import button adds them, the bad one
// is named on standard error, and the exit code says that not all went in.
void TestAppCommands::import()
{
    QFETCH(bool, running);
    ProgramRun run;
    seed(run, "Rock", true);
    QProcess* copy = running ? startCopy(run) : nullptr;
    QVERIFY(!running || copy);

    QDir(run.path(".")).mkpath("files dir");
    const auto write = [&run](const QString& name, const QByteArray& content) {
        QFile file(run.path("files dir/" + name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write(QStringLiteral("Блюз.eqp"), QStringLiteral("Блюз\n\n1,2,3,4,5,6,7,8,9,10,11\n").toUtf8());
    write("rock.eqp", "Rock\nplayer.exe\n24,24,24,24,24,24,24,24,24,24,24\n");
    write("binary.eqp", QByteArray("\x00\x01\x02\x03", 4));

    QProcess importer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", run.path("runtime"));
    env.insert("XDG_DATA_HOME", run.path("xdg-data"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    importer.setProcessEnvironment(env);
    importer.setWorkingDirectory(run.path("files dir"));
    importer.start(run.path(kProgramFile),
                   {"--import", QStringLiteral("Блюз.eqp"), "rock.eqp", "binary.eqp", "missing.eqp"});
    const Outcome result = finish(&importer);
    QCOMPARE(result.code, 1);
    // Each file by its full path, in the system's own form.
    const QString folder = QDir::toNativeSeparators(QDir(run.path("files dir")).absolutePath() + '/');
    const QStringList out = result.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(out.size(), 2);
    QCOMPARE(out[0], folder + QStringLiteral("Блюз.eqp: imported as \"Блюз\""));
    QVERIFY2(
        QRegularExpression("^" + QRegularExpression::escape(folder) +
                           "rock.eqp: imported as \"Rock \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\"$")
            .match(out[1])
            .hasMatch(),
        qPrintable(out[1]));
    QCOMPARE(result.err, folder + "binary.eqp: not a profile file\n" + folder + "missing.eqp: unreadable\n");

    // Added as standard profiles that are not applied; the applied one stays.
    const QString rockCopy = out[1].section('"', 1, 1);
    QCOMPARE(stored(run), QStringLiteral("on|Rock|Jazz Club|Поп|Блюз|") + rockCopy);
    if (running) {
        const Outcome list = command(run, {"--list"});
        QCOMPARE(list.out,
                 QStringLiteral("  Jazz Club\n* Rock\n  ") + rockCopy + QStringLiteral("\n  Блюз\n  Поп\n"));
        QTRY_COMPARE_WITH_TIMEOUT(run.engineLog().filter(QRegularExpression("^update_eq 5 ")).isEmpty(),
                                  false, 5000);
        QVERIFY(endCopy(copy));
    }

    // Every file in: 0.
    const Outcome again = command(run, {"--import", run.path(QStringLiteral("files dir/Блюз.eqp"))});
    QCOMPARE(again.code, 0);
    QCOMPARE(again.err, QString());
}

void TestAppCommands::lockedDatabase_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    for (const bool running : {false, true}) {
        const char* state = running ? "running" : "not running";
        QTest::addRow("%s, on", state) << running << QStringList{"--off"} << 1;
        QTest::addRow("%s, profile", state) << running << QStringList{"--profile", "Jazz Club"} << 1;
        QTest::addRow("%s, import", state) << running << QStringList{"--import", "x.eqp"} << 1;
        // The running copy knows its state without reading the database; alone, it cannot be read.
        QTest::addRow("%s, status", state) << running << QStringList{"--status"} << (running ? 0 : 1);
    }
}

// Another program holds the database locked: a change is refused, with the reason, and nothing is
// written.
void TestAppCommands::lockedDatabase()
{
    QFETCH(bool, running);
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    if (skippedUnderWine())
        QSKIP("covered by the Linux run");
    ProgramRun run;
    seed(run, "Rock", true);
    const QString before = stored(run);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "locker");
        db.setDatabaseName(run.path("config/db.sqlite"));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec("BEGIN EXCLUSIVE"));
        QProcess* copy = running ? run.start({"/min"}) : nullptr;
        QVERIFY(!running || run.waitForStarts(1, 30000));

        const Outcome result = command(run, arguments);
        QCOMPARE(result.code, code);
        if (code == 1)
            QVERIFY2(result.err.contains("locked by another program"), qPrintable(result.err));
        QVERIFY(query.exec("ROLLBACK"));
        if (copy)
            QVERIFY(endCopy(copy));
    }
    QSqlDatabase::removeDatabase("locker");
    QCOMPARE(stored(run), before);
}

void TestAppCommands::twoCommandsAtOnce_data()
{
    QTest::addColumn<bool>("running");
    QTest::newRow("not running") << false;
    QTest::newRow("running") << true;
}

// Two scripts at the same moment: both are carried out, one after the other.
void TestAppCommands::twoCommandsAtOnce()
{
    QFETCH(bool, running);
    ProgramRun run;
    seed(run, "Jazz Club", true);
    QProcess* copy = running ? startCopy(run) : nullptr;
    QVERIFY(!running || copy);

    QProcess* first = run.start({"--next"});
    QProcess* second = run.start({"--next"});
    const Outcome one = finish(first);
    const Outcome two = finish(second);
    QVERIFY2(one.code == 0, qPrintable(one.err));
    QVERIFY2(two.code == 0, qPrintable(two.err));
    QCOMPARE(stored(run), QStringLiteral("on|Поп|Rock|Jazz Club"));
    if (copy)
        QVERIFY(endCopy(copy));
}

void TestAppCommands::otherArgumentsStillOpenTheWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("-min") << QStringList{"-min"};
    QTest::newRow("/MIN") << QStringList{"/MIN"};
    QTest::newRow("a word") << QStringList{"Rock"};
}

// Arguments that are no command start the window as they always did, and a second plain start still
// only brings it forward.
void TestAppCommands::otherArgumentsStillOpenTheWindow()
{
    QFETCH(QStringList, arguments);
#ifdef Q_OS_WIN
    QSKIP("covered by the Linux run (test_app_windows starts the window under Wine)");
#endif
    ProgramRun run;
    seed(run, "Rock", true);
    QProcess* copy = run.start(arguments);
    QVERIFY(run.waitForStarts(1, 30000));
    const Outcome second = command(run, arguments);
    QCOMPARE(second.code, 0);
    QCOMPARE(second.out, QString());
    QCOMPARE(copy->state(), QProcess::Running);
    QCOMPARE(run.engineCalls("start_engine"), 1);
    QVERIFY(endCopy(copy));
}

namespace
{

// Option -> its description, one line each, from the help's option list ("  --on   Switch ...").
QMap<QString, QString> helpOptions(const QString& help)
{
    QMap<QString, QString> options;
    QString last;
    for (const QString& line : help.split('\n')) {
        const QRegularExpressionMatch option = QRegularExpression("^  (-\\S.*?)  +(\\S.*)$").match(line);
        if (option.hasMatch()) {
            last = option.captured(1);
            options[last] = option.captured(2);
        } else if (!last.isEmpty() && line.startsWith("        ")) {
            options[last] += ' ' + line.trimmed();
        } else {
            last.clear();
        }
    }
    return options;
}

// The same from the manual page's COMMANDS section (.TP, the option, its paragraph), as plain text.
QMap<QString, QString> manualOptions(const QString& page)
{
    const auto plain = [](QString text) {
        text.remove(QRegularExpression("\\\\f[BIR]"));
        return text.replace("\\-", "-").replace("\\(dq", "\"").trimmed();
    };
    QMap<QString, QString> options;
    const QString section = page.section(".SH COMMANDS\n", 1).section("\n.PP\n", 0, 0);
    for (const QString& entry : section.split(".TP\n", Qt::SkipEmptyParts)) {
        const QStringList lines = entry.trimmed().split('\n');
        options[plain(lines.first())] = plain(lines.mid(1).join(' '));
    }
    return options;
}

} // namespace

// --help says what the installed manual page says, option by option.
void TestAppCommands::helpMatchesTheManualPage()
{
    QFile page(QStringLiteral(KVOR_MANUAL_PAGE));
    if (!page.open(QIODevice::ReadOnly))
        QSKIP("the sources are not where the build was made");
    ProgramRun run;
    const Outcome help = command(run, {"--help"});
    QCOMPARE(help.code, 0);
    const QMap<QString, QString> fromHelp = helpOptions(help.out);
    QCOMPARE(fromHelp.size(), 12);
    QCOMPARE(manualOptions(QString::fromUtf8(page.readAll())), fromHelp);
    // And the page's opening is the help's.
    QVERIFY(help.out.contains("When none runs, the command acts on the stored profiles and settings, "));
}

QTEST_GUILESS_MAIN(TestAppCommands)
#include "test_app_commands.moc"
