// Keeps a second copy of the program from starting for the same user.
#pragma once

#include <QString>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <QSharedMemory>
#else
#include <QLockFile>
#endif

class InstanceGuard
{
public:
    explicit InstanceGuard(const QString& key);

    // True when this process is now the running instance; false when another one holds the guard.
    bool acquire();

private:
#ifdef Q_OS_WIN
    // A session-local named segment; Windows removes it with the last process that holds it.
    QSharedMemory memory;
#else
    // A lock file in the user's runtime folder. A lock left by a crashed process names a process that
    // no longer runs, so it is taken over instead of blocking every later start.
    QLockFile lock;
#endif
};
