#include "app/instanceguard.h"

#ifndef Q_OS_WIN
#include <QDir>
#include <QStandardPaths>
#include <unistd.h>

namespace
{

QString lockPath(const QString& key)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/kvorsound-") + QString::number(getuid());
    QDir().mkpath(dir);
    return dir + '/' + key + QStringLiteral(".lock");
}

} // namespace
#endif

#ifdef Q_OS_WIN
InstanceGuard::InstanceGuard(const QString& key) : memory(key) {}

bool InstanceGuard::acquire()
{
    return memory.create(1, QSharedMemory::ReadWrite);
}
#else
InstanceGuard::InstanceGuard(const QString& key) : lock(lockPath(key))
{
    lock.setStaleLockTime(0); // only a dead owner makes the lock stale, never its age
}

bool InstanceGuard::acquire()
{
    return lock.tryLock(0);
}
#endif
