// Keeps a second copy of the program from starting for the same user, and names the channel on
// which the running copy listens for a later start.
#pragma once

#include <QString>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <QSharedMemory>
#endif

class InstanceGuard
{
public:
    explicit InstanceGuard(const QString& key);
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // True when this process is now the running instance; false when another one holds the guard,
    // or when the guard cannot be had at all (then fault() says why).
    bool acquire();

    // Why the guard could not be had, in the system's words; empty when another copy holds it.
    QString fault() const { return problem; }

    // The per-user name of the local channel of the running instance (a socket path or a pipe name).
    QString channelName() const { return channel; }

private:
    QString channel;
    QString problem;
#ifdef Q_OS_WIN
    // A session-local named segment; Windows removes it with the last process that holds it.
    QSharedMemory memory;
#else
    // An advisory lock (flock) on a file in the user's runtime folder. The system drops it with the
    // process, however that ends, so neither a crash nor a kill can leave a lock behind; the file's
    // content and age mean nothing. The holder removes the file when it ends in order.
    QString lockPath;
    int lockFd = -1;
    bool held = false;
#endif
};
