// A PipeWire daemon and WirePlumber of the test's own, in temporary folders, with one output
// ("Test Output", a null sink) standing in for the sound card.
//
// The constructor points this process's environment at the private daemon, so that the engine loaded
// into the test and every child process use it and nothing else. Every child runs under `timeout`,
// and the daemon and the session manager are ended by their process ids.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <vector>

class PrivatePipeWire
{
public:
    // tag: makes the socket and node names unique to the test.
    explicit PrivatePipeWire(const QString& tag);
    ~PrivatePipeWire();
    PrivatePipeWire(const PrivatePipeWire&) = delete;
    PrivatePipeWire& operator=(const PrivatePipeWire&) = delete;

    // Starts the daemon and WirePlumber and waits until WirePlumber has chosen the default output.
    // Returns an empty text on success, else why the daemon could not start.
    QString start();
    // Ends WirePlumber and the daemon.
    void stop();

    QString outputName() const { return output_; }
    // Another output, which WirePlumber does not choose by itself.
    QString secondOutputName() const { return output_ + "_2"; }
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Runs a command under timeout and returns its standard output.
    QByteArray run(const QStringList& command, int seconds = 10) const;
    // Starts a command in the background under timeout; the fixture ends it if it is still running.
    QProcess* spawn(const QStringList& command, int seconds);
    // Starts a command under timeout (SIGINT after `seconds`) without copying this process:
    // posix_spawn shares this process's memory with the child until the command runs. A fork copies
    // it, and the engine's real-time thread, playing in this process, then spends milliseconds copying
    // the pages it writes; the program never forks, so tests that measure its sound start programs
    // this way while it plays. Returns the child's process id (-1: it did not start); the fixture ends
    // it if it is still running.
    pid_t launch(const QStringList& command, double seconds);
    // Waits until a launched child has ended.
    void awaitEnd(pid_t child);
    // A copy of pw-cat under another file name, i.e. another application.process.binary.
    QString player(const QString& name) const;
    // The graph cycle of the daemon and of the tests' players, in frames: 256, or the value of
    // KVOR_PIPEWIRE_QUANTUM (64 to 1024; tools/churn_gaps.sh measures at the desktop's usual 1024).
    static int quantum();

    // The graph as pw-dump prints it.
    QJsonArray dump() const;
    // The "name" of a key of the default metadata (e.g. "default.audio.sink"); empty when unset.
    static QString defaultName(const QJsonArray& graph, const QString& key);
    // The objects of a type ("Node", "Link", "Client") whose property matches.
    static std::vector<QJsonObject> objects(const QJsonArray& graph, const QString& type);
    static QJsonObject props(const QJsonObject& object);
    // The defaults, nodes and links of the graph in a few lines, for a failed test to say what it saw.
    static QString describe(const QJsonArray& graph);
    // Polls the condition every 50 ms until it holds or the time is up.
    static bool waitFor(const std::function<bool()>& condition, int milliseconds);

private:
    QString writeConfig();

    QTemporaryDir dir_;
    QString core_;
    QString output_;
    std::unique_ptr<QProcess> daemon_;
    std::unique_ptr<QProcess> manager_;
    std::vector<std::unique_ptr<QProcess>> children_;
    std::vector<pid_t> launched_;
};
