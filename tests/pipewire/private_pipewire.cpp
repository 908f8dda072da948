/*
 * Runs a private PipeWire daemon and WirePlumber for one test and reads its graph back. The
 * constructor points this process's environment at a runtime, config and state tree of its own
 * before anything starts, so every child started later inherits it. start() writes the daemon
 * configuration from a template, starts the daemon, waits for its socket, then starts WirePlumber
 * and waits until it has chosen a default sink. Clients go through timeout, via QProcess (run,
 * spawn) or posix_spawnp (launch, awaitEnd), and the destructor ends them before stop() ends both
 * daemons. The static helpers pick nodes, links and default metadata out of pw-dump's JSON.
 */
#include "private_pipewire.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

// Used as timeout's duration, so both processes end by themselves even when stop() never runs.
constexpr int kDaemonSeconds = 110; // upper bound on the life of the daemon and WirePlumber

QString filesDir()
{
    return QStringLiteral(KVOR_PIPEWIRE_FILES);
}

bool copyFile(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).path());
    // QFile::copy refuses to overwrite an existing file, so any old copy is removed first.
    QFile::remove(to);
    return QFile::copy(from, to);
}

void end(QProcess* process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(3000)) {
        process->kill();
        process->waitForFinished(1000);
    }
}

} // namespace

PrivatePipeWire::PrivatePipeWire(const QString& tag)
{
    // The tag plus the process id keeps parallel test processes apart, e.g. tag "mixer" in pid
    // 4242 gives core "kvor-test-mixer_4242".
    const QString unique = QStringLiteral("%1_%2").arg(tag).arg(QCoreApplication::applicationPid());
    core_ = QStringLiteral("kvor-test-") + unique;
    output_ = QStringLiteral("kvor_test_output_") + unique;
    const QByteArray runtime = QFile::encodeName(path("runtime"));
    QDir().mkpath(path("runtime"));
    // The XDG base directory rules require a runtime directory that only its owner can use.
    QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime);
    qputenv("PIPEWIRE_RUNTIME_DIR", runtime);
    qputenv("PIPEWIRE_REMOTE", core_.toUtf8());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(path("state")));
    // Unset so that no client or WirePlumber falls back to a sound server or session bus outside
    // this tree.
    qunsetenv("PULSE_SERVER");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

PrivatePipeWire::~PrivatePipeWire()
{
    // QProcess children go first, then the raw pids, and the daemons last in stop(), so clients
    // end while the graph still exists.
    for (auto& child : children_)
        end(child.get());
    for (const pid_t child : launched_) {
        if (waitpid(child, nullptr, WNOHANG) != 0)
            continue;           // ended
        ::kill(child, SIGTERM); // timeout passes it on to the command
        QElapsedTimer waited;
        waited.start();
        // Polls for up to 3 s, then kills the process and reaps it with a blocking wait.
        while (waitpid(child, nullptr, WNOHANG) == 0) {
            if (waited.elapsed() > 3000) {
                ::kill(child, SIGKILL);
                waitpid(child, nullptr, 0);
                break;
            }
            QThread::msleep(20);
        }
    }
    stop();
}

int PrivatePipeWire::quantum()
{
    const int asked = qEnvironmentVariableIntValue("KVOR_PIPEWIRE_QUANTUM");
    // Values outside 64–1024, or an unset variable (read as 0), fall back to 256; e.g. 48 gives
    // 256 and 512 gives 512.
    return asked >= 64 && asked <= 1024 ? asked : 256;
}

QString PrivatePipeWire::writeConfig()
{
    QFile source(filesDir() + "/daemon.conf.in");
    if (!source.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = source.readAll();
    // Each placeholder is replaced everywhere in the template; any failure below returns an empty
    // path, which start() reports.
    text.replace("@CORE@", core_.toUtf8())
        .replace("@OUTPUT2@", secondOutputName().toUtf8())
        .replace("@OUTPUT@", output_.toUtf8())
        .replace("@QUANTUM@", QByteArray::number(quantum()));
    QFile config(path("daemon.conf"));
    // A short write counts as failure too.
    if (!config.open(QIODevice::WriteOnly) || config.write(text) != text.size())
        return {};
    const QString wireplumber = path("config/wireplumber/");
    if (!copyFile(filesDir() + "/wireplumber-main.lua", wireplumber + "main.lua.d/60-kvor-test.lua") ||
        !copyFile(filesDir() + "/wireplumber-bluetooth.lua",
                  wireplumber + "bluetooth.lua.d/60-kvor-test.lua"))
        return {};
    return config.fileName();
}

QString PrivatePipeWire::start()
{
    // Every tool is looked up first, so a missing one yields a readable reason rather than a
    // timeout later; an empty result means success.
    for (const char* tool : {"pipewire", "wireplumber", "dbus-run-session", "pw-cat", "pw-dump", "timeout"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return QStringLiteral("%1 is not installed").arg(tool);
    const QString config = writeConfig();
    if (config.isEmpty())
        return QStringLiteral("cannot write the daemon configuration");

    daemon_ = std::make_unique<QProcess>();
    daemon_->setProcessChannelMode(QProcess::MergedChannels);
    daemon_->setStandardOutputFile(path("pipewire.log"));
    daemon_->start("timeout", {QString::number(kDaemonSeconds), "pipewire", "-c", config});
    const QString socket = path("runtime/") + core_;
    // The condition also turns true when the daemon dies, so the socket is checked again to tell a
    // start from an early exit.
    if (!waitFor([&] { return QFile::exists(socket) || daemon_->state() == QProcess::NotRunning; }, 10000) ||
        !QFile::exists(socket))
        return QStringLiteral("the PipeWire daemon did not start (see %1)").arg(path("pipewire.log"));

    manager_ = std::make_unique<QProcess>();
    manager_->setProcessChannelMode(QProcess::MergedChannels);
    manager_->setStandardOutputFile(path("wireplumber.log"));
    // DBUS_SESSION_BUS_ADDRESS was unset, so dbus-run-session gives WirePlumber a session bus of
    // its own.
    manager_->start("timeout", {QString::number(kDaemonSeconds), "dbus-run-session", "--", "wireplumber"});
    // WirePlumber counts as ready once the default metadata names an audio sink.
    if (!waitFor([&] { return !defaultName(dump(), "default.audio.sink").isEmpty(); }, 20000))
        return QStringLiteral("WirePlumber did not choose a default output (see %1)")
            .arg(path("wireplumber.log"));
    return {};
}

void PrivatePipeWire::stop()
{
    end(manager_.get());
    end(daemon_.get());
    manager_.reset();
    daemon_.reset();
    // The socket and lock files are removed so that a later start() with the same core name can
    // create them again.
    QFile::remove(path("runtime/") + core_);
    QFile::remove(path("runtime/") + core_ + ".lock");
}

QByteArray PrivatePipeWire::run(const QStringList& command, int seconds) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // timeout ends the command after seconds; the wait allows two more seconds, and whatever
    // output arrived is returned even on a timeout.
    process.start("timeout", QStringList{QString::number(seconds)} + command);
    process.waitForFinished((seconds + 2) * 1000);
    return process.readAllStandardOutput();
}

QProcess* PrivatePipeWire::spawn(const QStringList& command, int seconds)
{
    children_.push_back(std::make_unique<QProcess>());
    QProcess* process = children_.back().get();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // On timeout the command gets SIGINT; the QProcess stays owned by children_, so the returned
    // pointer lives as long as this object.
    process->start("timeout", QStringList{"-s", "INT", QString::number(seconds)} + command);
    process->waitForStarted();
    return process;
}

pid_t PrivatePipeWire::launch(const QStringList& command, double seconds)
{
    // A command that outlives its SIGINT by five seconds is killed.
    const QStringList arguments =
        QStringList{"timeout", "-s", "INT", "-k", "5", QString::number(seconds)} + command;
    // The byte arrays are all built before argv takes pointers into them and outlive posix_spawnp.
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    // -1 means the spawn failed; each pid that did start is kept so the destructor can end it.
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    launched_.push_back(child);
    return child;
}

void PrivatePipeWire::awaitEnd(pid_t child)
{
    // Skips the -1 of a failed launch.
    if (child <= 0)
        return;
    waitpid(child, nullptr, 0);
    // Reaped: its id may now be another process's.
    launched_.erase(std::remove(launched_.begin(), launched_.end(), child), launched_.end());
}

QString PrivatePipeWire::player(const QString& name) const
{
    const QString copy = path(name);
    // The copy is made once and reused by later calls with the same name.
    if (!QFile::exists(copy))
        QFile::copy(QStandardPaths::findExecutable("pw-cat"), copy);
    return copy;
}

QJsonArray PrivatePipeWire::dump() const
{
    return QJsonDocument::fromJson(run({"pw-dump"})).array();
}

QJsonObject PrivatePipeWire::props(const QJsonObject& object)
{
    return object.value("info").toObject().value("props").toObject();
}

std::vector<QJsonObject> PrivatePipeWire::objects(const QJsonArray& graph, const QString& type)
{
    std::vector<QJsonObject> found;
    const QString fullType = QStringLiteral("PipeWire:Interface:") + type;
    for (const QJsonValue& value : graph)
        if (value.toObject().value("type").toString() == fullType)
            found.push_back(value.toObject());
    return found;
}

QString PrivatePipeWire::defaultName(const QJsonArray& graph, const QString& key)
{
    for (const QJsonObject& metadata : objects(graph, "Metadata")) {
        // Only the metadata object named "default" counts, and only its global entries (subject
        // 0), e.g. {"subject":0,"key":"default.audio.sink","value":{"name":"out"}} gives "out".
        if (metadata.value("props").toObject().value("metadata.name").toString() != "default")
            continue;
        for (const QJsonValue& entry : metadata.value("metadata").toArray()) {
            const QJsonObject item = entry.toObject();
            if (item.value("subject").toInt() == 0 && item.value("key").toString() == key)
                return item.value("value").toObject().value("name").toString();
        }
    }
    return {};
}

QString PrivatePipeWire::describe(const QJsonArray& graph)
{
    QString text;
    for (const char* key : {"default.audio.sink", "default.configured.audio.sink"})
        text += QStringLiteral("%1: %2\n").arg(key, defaultName(graph, key));
    QHash<int, QString> names;
    // Node names are collected as nodes are listed, so the link lines below can show names; an id
    // with no node gives an empty name.
    for (const QJsonObject& node : objects(graph, "Node")) {
        const QJsonObject info = node.value("info").toObject();
        const QJsonObject p = props(node);
        const int id = node.value("id").toInt();
        names.insert(id, p.value("node.name").toString());
        text += QStringLiteral("node %1 %2 (%3, %4)\n")
                    .arg(id)
                    .arg(names.value(id), p.value("media.class").toString(), info.value("state").toString());
    }
    for (const QJsonObject& link : objects(graph, "Link")) {
        const QJsonObject info = link.value("info").toObject();
        text += QStringLiteral("link %1 -> %2 (%3)\n")
                    .arg(names.value(info.value("output-node-id").toInt()),
                         names.value(info.value("input-node-id").toInt()), info.value("state").toString());
    }
    return text;
}

bool PrivatePipeWire::waitFor(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before any sleep, so a true one returns at once; a false one can run
    // past the limit by up to 50 ms plus one call of the condition.
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QThread::msleep(50);
    }
    return true;
}
