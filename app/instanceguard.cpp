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
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    if (lockFd < 0)
        return;
    // Removed while still locked: a later start that opened this file before finds it gone once it
    // has the lock, and starts over on a new one.
    if (held)
        ::unlink(QFile::encodeName(lockPath).constData());
    ::close(lockFd);
}

namespace
{

// Whatever stands at the lock's path and is not a regular file (a folder, a link, a socket) is left
// over or misplaced: the path is the program's own, in the user's own folder.
void clearPath(const QByteArray& path)
{
    struct stat there;
    if (::lstat(path.constData(), &there) != 0 || S_ISREG(there.st_mode))
        return;
    if (S_ISDIR(there.st_mode))
        QDir(QFile::decodeName(path)).removeRecursively();
    else
        ::unlink(path.constData());
}

int openLock(const QByteArray& path)
{
    return ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

} // namespace

bool InstanceGuard::acquire()
{
    const QByteArray path = QFile::encodeName(lockPath);
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (lockFd < 0)
            lockFd = openLock(path);
        if (lockFd < 0) {
            clearPath(path);
            lockFd = openLock(path);
        }
        if (lockFd < 0) {
            // Two copies could run unguarded: the start is refused, with the reason, once.
            problem = QStringLiteral("%1: %2").arg(lockPath, QString::fromLocal8Bit(std::strerror(errno)));
            qWarning("instance lock unusable: %s", qUtf8Printable(problem));
            return false;
        }
        int result;
        do
            result = ::flock(lockFd, LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);
        if (result != 0)
            return false;
        // The file may have been removed (or replaced) by the holder that ended just before: a lock
        // on it guards nothing.
        struct stat locked, named;
        if (::fstat(lockFd, &locked) == 0 && ::stat(path.constData(), &named) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            held = true;
            return true;
        }
        ::close(lockFd);
        lockFd = -1;
    }
    problem = QStringLiteral("%1: %2").arg(lockPath, QStringLiteral("keeps changing"));
    qWarning("instance lock unusable: %s", qUtf8Printable(problem));
    return false;
}
#endif
