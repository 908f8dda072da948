// Starting with the desktop: set_run writes an XDG autostart entry whose Exec= runs exactly the
// given program and arguments, null removes it, and get_run tells whether the desktop will start this
// very program with it: not when the desktop switched the entry off, nor when it starts another copy.
#include "autostart.h"
#include "desktop_entry.h"
#include "test_engine_exports.h"

#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace
{

// Undoes the Exec escaping: first the string-value escapes, then the quoting of the arguments.
QStringList splitExec(const QString& value)
{
    QString exec;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const QChar c = value[++i];
            exec += c == 's'   ? QChar(' ')
                    : c == 'n' ? QChar('\n')
                    : c == 't' ? QChar('\t')
                    : c == 'r' ? QChar('\r')
                               : c;
        } else {
            exec += value[i];
        }
    }
    QStringList args;
    QString arg;
    bool quoted = false, inArg = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == '\\' && i + 1 < exec.size())
                arg += exec[++i];
            else if (c == '"')
                quoted = false;
            else
                arg += c;
        } else if (c == '"') {
            quoted = inArg = true;
        } else if (c == ' ') {
            if (inArg)
                args << arg;
            arg.clear();
            inArg = false;
        } else {
            arg += c;
            inArg = true;
        }
    }
    if (inArg)
        args << arg;
    return args.replaceInStrings("%%", "%");
}

QString entryText()
{
    QFile f(QString::fromStdString(autostartEntryPath()));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString execLine(const QString& text)
{
    for (const QString& line : text.split('\n'))
        if (line.startsWith("Exec="))
            return line.mid(5);
    return {};
}

// This test program stands in for the panel: the entry must start the program the library runs in.
QString selfPath()
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

QByteArray commandLineOf(const QString& program)
{
    return "\"" + program.toUtf8() + "\" /min";
}

void writeEntry(const QString& text)
{
    QDir().mkpath(QFileInfo(QString::fromStdString(autostartEntryPath())).path());
    QFile f(QString::fromStdString(autostartEntryPath()));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

} // namespace

class TestEngineAutostart : public QObject
{
    Q_OBJECT
    QScopedPointer<QTemporaryDir> dir;

private slots:
    void init()
    {
        dir.reset(new QTemporaryDir);
        qputenv("XDG_CONFIG_HOME", dir->path().toUtf8());
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("program");      // under the test's folder: a link to this program
        QTest::addColumn<QString>("expectedExec"); // after the folder; empty: only check that it parses back
        QTest::newRow("plain") << "/usr/bin/kvorsound"
                               << "/usr/bin/kvorsound\" \"/min\"";
        QTest::newRow("spaces") << "/opt/KVOR Sound/kvorsound"
                                << "/opt/KVOR Sound/kvorsound\" \"/min\"";
        QTest::newRow("backslash and dollar") << "/tmp/a\\b/$HOME/kvor"
                                              << "/tmp/a\\\\\\\\b/\\\\$HOME/kvor\" \"/min\"";
        QTest::newRow("quotes and backquote") << "/tmp/it's \"q\" `x`/kvor"
                                              << "/tmp/it's \\\\\"q\\\\\" \\\\`x\\\\`/kvor\" \"/min\"";
        QTest::newRow("percent, tab, unicode") << "/tmp/100%\tплеер/kvor"
                                               << "";
    }

    // The Exec= line parses back to the program and "/min"; get_run follows; null removes the entry.
    void roundTrip()
    {
        QFETCH(QString, program);
        QFETCH(QString, expectedExec);
        program.prepend(dir->path() + "/links");
        QVERIFY(QDir().mkpath(QFileInfo(program).path()));
        QVERIFY(QFile::link(selfPath(), program));
        QCOMPARE(get_run(), 0);
        set_run(commandLineOf(program).constData());
        QCOMPARE(get_run(), 1);
        const QString exec = execLine(entryText());
        if (!expectedExec.isEmpty())
            QCOMPARE(exec, "\"" + dir->path() + "/links" + expectedExec);
        QCOMPARE(splitExec(exec), QStringList({program, "/min"}));
        const auto parsed = execArguments(exec.toStdString());
        QVERIFY(parsed);
        QCOMPARE(*parsed, std::vector<std::string>({program.toStdString(), "/min"}));
        QCOMPARE(QDir(dir->path() + "/autostart").entryList(QDir::Files | QDir::Hidden).size(), 1);
        set_run(nullptr);
        QCOMPARE(get_run(), 0);
        QVERIFY(!QFile::exists(QString::fromStdString(autostartEntryPath())));
        set_run(nullptr); // removing what is not there is fine
        QCOMPARE(get_run(), 0);
    }

    // Entries as the desktop or another copy left them. $SELF is this program, $OTHER a copy of it
    // elsewhere, $GONE a program that is not there; a bare name is found through PATH.
    void entryState_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("enabled");
        QTest::newRow("this copy") << "[Desktop Entry]\nExec=\"$SELF\" /min\n" << 1;
        QTest::newRow("hidden") << "[Desktop Entry]\nExec=$SELF\nHidden=true\n" << 0;
        QTest::newRow("hidden with blanks") << "[Desktop Entry]\nExec=$SELF\nHidden = true\n" << 0;
        QTest::newRow("not hidden") << "[Desktop Entry]\nExec=$SELF\nHidden=false\n" << 1;
        QTest::newRow("hidden in another group") << "[Desktop Entry]\nExec=$SELF\n[Other]\nHidden=true\n"
                                                 << 1;
        QTest::newRow("switched off by the desktop")
            << "[Desktop Entry]\nExec=\"$SELF\" \"/min\"\nX-GNOME-Autostart-enabled=false\n"
            << 0;
        QTest::newRow("switched on by the desktop")
            << "[Desktop Entry]\nExec=\"$SELF\" \"/min\"\nX-GNOME-Autostart-enabled=true\n"
            << 1;
        QTest::newRow("switched off, then on again")
            << "[Desktop "
               "Entry]\nX-GNOME-Autostart-enabled=false\nExec=$SELF\nX-GNOME-Autostart-enabled=true\n"
            << 1;
        QTest::newRow("another copy") << "[Desktop Entry]\nExec=\"$OTHER\" \"/min\"\n" << 0;
        QTest::newRow("a program that is gone") << "[Desktop Entry]\nExec=\"$GONE\" /min\n" << 0;
        QTest::newRow("this copy through PATH") << "[Desktop Entry]\nExec=kvorsound-self /min\n" << 1;
        QTest::newRow("another copy through PATH") << "[Desktop Entry]\nExec=kvorsound-other /min\n" << 0;
        QTest::newRow("no Exec") << "[Desktop Entry]\nName=KVOR Sound\n" << 0;
        QTest::newRow("unclosed quote") << "[Desktop Entry]\nExec=\"$SELF /min\n" << 0;
        QTest::newRow("not a desktop entry") << "\x01\x02 garbage\n" << 0;
    }

    void entryState()
    {
        QFETCH(QString, text);
        QFETCH(int, enabled);
        const QString other = dir->path() + "/other copy/kvorsound";
        QVERIFY(QDir().mkpath(QFileInfo(other).path()));
        QVERIFY(QFile::copy(selfPath(), other)); // the same program, another file
        QVERIFY(QFile::link(selfPath(), dir->path() + "/kvorsound-self"));
        QVERIFY(QFile::link(other, dir->path() + "/kvorsound-other"));
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", "/nonexistent:" + dir->path().toUtf8());
        writeEntry(text.replace("$SELF", selfPath())
                       .replace("$OTHER", other)
                       .replace("$GONE", dir->path() + "/gone/kvorsound"));
        const int result = get_run();
        qputenv("PATH", oldPath);
        QCOMPARE(result, enabled);
    }

    // Whatever the entry said, saving with the box ticked makes it start this copy; saving with it
    // clear removes this copy's entry but leaves another copy's alone.
    void saveOverEntry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("keptWhenCleared");
        QTest::newRow("switched off by the desktop")
            << "[Desktop Entry]\nExec=\"$SELF\" /min\nX-GNOME-Autostart-enabled=false\n"
            << false;
        QTest::newRow("hidden") << "[Desktop Entry]\nExec=\"$SELF\" /min\nHidden=true\n" << false;
        QTest::newRow("another copy") << "[Desktop Entry]\nExec=\"$OTHER\" /min\n" << true;
        QTest::newRow("a program that is gone") << "[Desktop Entry]\nExec=\"$GONE\" /min\n" << false;
    }

    void saveOverEntry()
    {
        QFETCH(QString, text);
        QFETCH(bool, keptWhenCleared);
        const QString other = dir->path() + "/other/kvorsound";
        QVERIFY(QDir().mkpath(QFileInfo(other).path()));
        QVERIFY(QFile::copy(selfPath(), other));
        text.replace("$SELF", selfPath())
            .replace("$OTHER", other)
            .replace("$GONE", dir->path() + "/gone/kvor");

        writeEntry(text);
        QCOMPARE(get_run(), 0);
        set_run(commandLineOf(selfPath()).constData());
        QCOMPARE(get_run(), 1);
        QCOMPARE(splitExec(execLine(entryText())), QStringList({selfPath(), "/min"}));
        QVERIFY(entryText().contains("X-GNOME-Autostart-enabled=true\n"));
        QVERIFY(!entryText().contains("Hidden"));

        writeEntry(text);
        set_run(nullptr);
        QCOMPARE(get_run(), 0);
        QCOMPARE(entryText(), keptWhenCleared ? text : QString());
    }

    // A write that cannot be done leaves the entry as it was, and get_run tells the truth.
    void failedWrites()
    {
        QVERIFY(QFile(dir->path() + "/autostart").open(QIODevice::WriteOnly)); // a file, not a folder
        QVERIFY(!setAutostart(commandLineOf(selfPath()).constData()));
        QCOMPARE(get_run(), 0);
        QVERIFY(QFile::remove(dir->path() + "/autostart"));

        set_run(commandLineOf(selfPath()).constData());
        const QString before = entryText();
        QVERIFY(before.contains(selfPath()));
        // No room for the new text (a file size limit applies to root as well).
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old;
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit tiny = old;
        tiny.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &tiny);
        const bool written = setAutostart("\"/opt/another/program/with/a/long/path\" /min");
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!written);
        QCOMPARE(get_run(), 1);
        QCOMPARE(entryText(), before);
        QCOMPARE(QDir(dir->path() + "/autostart").entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void badCommandLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("unclosed quote") << "\"/usr/bin/kvor /min";
        QTest::newRow("empty program") << "\"\" /min";
    }

    // A line naming no program writes nothing and keeps an existing entry.
    void badCommandLines()
    {
        QFETCH(QString, line);
        QVERIFY(!splitCommandLine(line.toStdString()));
        set_run(commandLineOf(selfPath()).constData());
        set_run(line.toUtf8().constData());
        QCOMPARE(get_run(), 1);
        QVERIFY(entryText().contains(selfPath()));
    }
};

QTEST_APPLESS_MAIN(TestEngineAutostart)
#include "test_engine_autostart.moc"
