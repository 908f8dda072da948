// Starting with the desktop: set_run writes an XDG autostart entry whose Exec= runs exactly the
// given program and arguments, null removes it, and get_run tells whether it is there and not hidden.
#include "autostart.h"
#include "desktop_entry.h"
#include "test_engine_exports.h"

#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace
{

// Undoes the Exec escaping: first the string-value escapes, then the quoting of the arguments.
QStringList execArguments(const QString& value)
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
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("expectedExec"); // empty: only check that it parses back
        QTest::newRow("plain") << "/usr/bin/kvorsound"
                               << "\"/usr/bin/kvorsound\" \"/min\"";
        QTest::newRow("spaces") << "/opt/KVOR Sound/kvorsound"
                                << "\"/opt/KVOR Sound/kvorsound\" \"/min\"";
        QTest::newRow("backslash and dollar") << "/tmp/a\\b/$HOME/kvor"
                                              << "\"/tmp/a\\\\\\\\b/\\\\$HOME/kvor\" \"/min\"";
        QTest::newRow("quotes and backquote") << "/tmp/it's \"q\" `x`/kvor"
                                              << "\"/tmp/it's \\\\\"q\\\\\" \\\\`x\\\\`/kvor\" \"/min\"";
        QTest::newRow("percent, tab, unicode") << "/tmp/100%\tплеер/kvor"
                                               << "";
    }

    // The Exec= line parses back to the program and "/min"; get_run follows; null removes the entry.
    void roundTrip()
    {
        QFETCH(QString, program);
        QFETCH(QString, expectedExec);
        QCOMPARE(get_run(), 0);
        const QByteArray line = "\"" + program.toUtf8() + "\" /min";
        set_run(line.constData());
        QCOMPARE(get_run(), 1);
        const QString exec = execLine(entryText());
        if (!expectedExec.isEmpty())
            QCOMPARE(exec, expectedExec);
        QCOMPARE(execArguments(exec), QStringList({program, "/min"}));
        QCOMPARE(QDir(dir->path() + "/autostart").entryList(QDir::Files | QDir::Hidden).size(), 1);
        set_run(nullptr);
        QCOMPARE(get_run(), 0);
        QVERIFY(!QFile::exists(QString::fromStdString(autostartEntryPath())));
        set_run(nullptr); // removing what is not there is fine
        QCOMPARE(get_run(), 0);
    }

    void hiddenEntry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("enabled");
        QTest::newRow("hidden") << "[Desktop Entry]\nExec=kvor\nHidden=true\n" << 0;
        QTest::newRow("hidden with blanks") << "[Desktop Entry]\nHidden = true\n" << 0;
        QTest::newRow("not hidden") << "[Desktop Entry]\nExec=kvor\nHidden=false\n" << 1;
        QTest::newRow("hidden in another group") << "[Desktop Entry]\nExec=kvor\n[Other]\nHidden=true\n" << 1;
    }

    void hiddenEntry()
    {
        QFETCH(QString, text);
        QFETCH(int, enabled);
        QDir().mkpath(dir->path() + "/autostart");
        QFile f(QString::fromStdString(autostartEntryPath()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        f.close();
        QCOMPARE(get_run(), enabled);
    }

    // A write that cannot be done leaves the entry as it was, and get_run tells the truth.
    void failedWrites()
    {
        QVERIFY(QFile(dir->path() + "/autostart").open(QIODevice::WriteOnly)); // a file, not a folder
        QVERIFY(!setAutostart("\"/usr/bin/kvorsound\" /min"));
        QCOMPARE(get_run(), 0);
        QVERIFY(QFile::remove(dir->path() + "/autostart"));

        set_run("\"/usr/bin/kvorsound\" /min");
        const QString before = entryText();
        QVERIFY(before.contains("kvorsound"));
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
        set_run("\"/usr/bin/kvorsound\" /min");
        set_run(line.toUtf8().constData());
        QCOMPARE(get_run(), 1);
        QVERIFY(entryText().contains("/usr/bin/kvorsound"));
    }
};

QTEST_APPLESS_MAIN(TestEngineAutostart)
#include "test_engine_autostart.moc"
