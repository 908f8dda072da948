// Starts the built program from a run folder of its own, with the spy engine beside it, and reads
// what it logged and what the spy engine was told.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#ifdef Q_OS_WIN
inline const QString kProgramFile = QStringLiteral("kvorsound.exe");
inline const QString kEngineFile = QStringLiteral("engine.dll");
#else
inline const QString kProgramFile = QStringLiteral("kvorsound");
inline const QString kEngineFile = QStringLiteral("libengine.so");
#endif

class ProgramRun
{
public:
    enum class Engine { Spy, Partial, None };

    explicit ProgramRun(Engine engine = Engine::Spy)
    {
        const QString build = qEnvironmentVariable("KVOR_BUILD_DIR");
        QFile::copy(build + "/run/" + kProgramFile, dir.filePath(kProgramFile));
        const QString lib = engine == Engine::Partial ? "/tests/spyengine/partial/" : "/tests/spyengine/";
        if (engine != Engine::None)
            QFile::copy(build + lib + kEngineFile, dir.filePath(kEngineFile));
        QDir(dir.path()).mkpath("config");
        QDir(dir.path()).mkpath("lang");
        QDir(dir.path()).mkpath("runtime");
        // Qt ignores a runtime folder that others may read and falls back to one shared by every run
        // of the user, where the single-instance lock of another run would refuse this one.
        QFile::setPermissions(dir.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // The program every later start runs, in place of the copy in the run folder.
    void setProgram(const QString& path) { program = path; }

    // A variable for every later start, set after the defaults above (e.g. a real display).
    void setEnvironment(const QString& name, const QString& value) { overrides.insert(name, value); }

    // Starts one more instance; all share the run folder and the user's runtime folder.
    QProcess* start(const QStringList& arguments = {}) { return startThrough({}, arguments); }

    // Starts the program through a wrapper command: wrapper + program + arguments.
    QProcess* startThrough(const QStringList& wrapper, const QStringList& arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        env.insert("XDG_CONFIG_HOME", dir.filePath("xdg-config"));
        env.insert("XDG_DATA_HOME", dir.filePath("xdg-data"));
        env.insert("SPY_ENGINE_LOG", dir.filePath("spy.log"));
        env.insert("QT_LOGGING_RULES", "*.debug=true");
        env.insert(overrides);
        process->setProcessEnvironment(env);
        QStringList command = wrapper;
        command << (program.isEmpty() ? dir.filePath(kProgramFile) : program) << arguments;
        process->setProgram(command.takeFirst());
        process->setArguments(command);
        process->start();
        process->waitForStarted();
        processes.push_back(std::move(process));
        return processes.back().get();
    }

    QStringList engineLog() const
    {
        QFile file(dir.filePath("spy.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    int engineCalls(const QString& prefix) const
    {
        int n = 0;
        for (const QString& line : engineLog())
            n += line == prefix || line.startsWith(prefix + ' ');
        return n;
    }

    // True once the n-th instance has finished starting (the engine was started).
    bool waitForStarts(int n, int ms = 10000) const
    {
        QElapsedTimer timer;
        timer.start();
        while (engineCalls("start_engine") < n && timer.elapsed() < ms)
            QTest::qWait(50);
        return engineCalls("start_engine") >= n;
    }

    // For root, whom permissions do not stop: a wrapper that runs the program with folder mounted
    // read-only in a mount namespace of its own. Empty where that cannot be had (a chroot, a container
    // without the right to mount), with the reason in whyNot; the probe checks that a write is refused.
    static QStringList readOnlyMountWrapper(const QString& folder, QString* whyNot)
    {
        const QString script = "mount --bind \"$0\" \"$0\" && mount -o remount,ro,bind \"$0\" \"$0\" && ";
        QProcess probe;
        probe.start("unshare", {"-m", "sh", "-c", script + "! touch \"$0/.kvor-probe\" 2>/dev/null", folder});
        const bool finished = probe.waitForFinished(10000);
        if (finished && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return {"unshare", "-m", "sh", "-c", script + "exec \"$@\"", folder};
        const QString said = QString::fromLocal8Bit(probe.readAllStandardError()).trimmed();
        *whyNot = "no read-only mount namespace here: " +
                  (said.isEmpty() ? probe.errorString() : said.section('\n', 0, 0));
        QFile::remove(folder + "/.kvor-probe");
        return {};
    }

    static bool quit(QProcess* process)
    {
        process->terminate(); // SIGTERM: the program closes its window the normal way
        return process->waitForFinished(10000);
    }

    ~ProgramRun()
    {
        for (auto& p : processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

private:
    QTemporaryDir dir;
    QString program;
    QProcessEnvironment overrides;
    std::vector<std::unique_ptr<QProcess>> processes;
};
