#include "app/instanceguard.h"

#ifdef Q_OS_WIN
InstanceGuard::InstanceGuard(const QString& key)
    : channel(key + '-' + qEnvironmentVariable("USERNAME")), memory(key)
{
}

InstanceGuard::~InstanceGuard() = default;

bool InstanceGuard::acquire()
{
    return memory.create(1, QSharedMemory::ReadWrite);
}
#else
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{

QString guardFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/kvorsound-") + QString::number(getuid());
    QDir().mkpath(dir);
    return dir;
}

} // namespace

InstanceGuard::InstanceGuard(const QString& key)
{
    const QString dir = guardFolder();
    channel = dir + '/' + key + QStringLiteral(".socket");
    lockPath = dir + '/' + key + QStringLiteral(".lock");
}

InstanceGuard::~InstanceGuard()
{
    if (lockFd >= 0)
        ::close(lockFd);
}

bool InstanceGuard::acquire()
{
    if (lockFd < 0)
        lockFd =
            ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0) {
        // Without a lock file there is no guard; starting unguarded beats never starting.
        qDebug("instance lock unavailable");
        return true;
    }
    int result;
    do
        result = ::flock(lockFd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result == 0;
}
#endif
