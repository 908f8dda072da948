#include "app/showrequests.h"

#ifdef Q_OS_WIN
#include <QLocalSocket>
#else
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace
{

constexpr char kShowRequest[] = "show\n";
constexpr int kWaitMs = 1000;
// How long a later start waits in all for the running copy to take its request.
constexpr int kAnswerMs = 1900;

} // namespace

#ifdef Q_OS_WIN

ShowRequests::ShowRequests(const QString& name, std::function<void()> show) : show(std::move(show))
{
    server.setSocketOptions(QLocalServer::UserAccessOption);
    // Only the holder of the instance guard listens, so a channel that is already there is left over.
    if (!server.listen(name) && server.serverError() == QAbstractSocket::AddressInUseError &&
        QLocalServer::removeServer(name))
        server.listen(name);
    if (!server.isListening())
        qDebug("show requests cannot be received");
    connect(&server, &QLocalServer::newConnection, this, &ShowRequests::accept);
}

ShowRequests::~ShowRequests() = default;

void ShowRequests::accept()
{
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto read = [this, socket] {
            if (socket->canReadLine() && socket->readLine(64) == kShowRequest) {
                socket->disconnectFromServer();
                show();
            }
        };
        connect(socket, &QLocalSocket::readyRead, socket, read);
        read();
    }
}

bool askToShow(const QString& name)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kWaitMs))
        return false;
    socket.write(kShowRequest);
    const bool sent = socket.waitForBytesWritten(kWaitMs);
    // The running copy hangs up once it has read the request; one that does not, does not answer.
    if (sent && socket.state() == QLocalSocket::ConnectedState)
        return socket.waitForDisconnected(kWaitMs);
    return sent;
}

#else

namespace
{

bool socketAddress(const QString& name, sockaddr_un* address)
{
    const QByteArray path = QFile::encodeName(name);
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}

// One caller: reads its request as it arrives, and ends the connection on the request, on anything
// else, or when the caller hangs up. Only a caller of the same user is heard.
class Caller : public QObject
{
public:
    Caller(int fd, QObject* parent, const std::function<void()>& show)
        : QObject(parent), fd(fd), notifier(fd, QSocketNotifier::Read, this), show(show)
    {
        ucred peer{};
        socklen_t size = sizeof peer;
        sameUser = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
        connect(&notifier, &QSocketNotifier::activated, this, &Caller::read);
    }
    ~Caller() override { ::close(fd); }

private:
    void read()
    {
        char buffer[64];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (got > 0)
            request.append(buffer, int(got));
        const bool whole = request.contains('\n');
        if (got > 0 && !whole && request.size() < 64)
            return;
        notifier.setEnabled(false);
        deleteLater(); // hangs up
        if (sameUser && request == kShowRequest)
            show();
    }

    int fd;
    QSocketNotifier notifier;
    std::function<void()> show;
    QByteArray request;
    bool sameUser = false;
};

} // namespace

ShowRequests::ShowRequests(const QString& name, std::function<void()> show) : show(std::move(show))
{
    sockaddr_un address;
    if (socketAddress(name, &address))
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener >= 0) {
        // Only the holder of the instance guard listens, so whatever is already there (a socket, or a
        // file or folder in its place) is left over.
        struct stat old;
        if (::lstat(address.sun_path, &old) == 0) {
            if (S_ISDIR(old.st_mode))
                QDir(name).removeRecursively();
            else
                ::unlink(address.sun_path);
        }
        struct stat bound;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 8) != 0 || ::lstat(address.sun_path, &bound) != 0) {
            ::close(listener);
            listener = -1;
        } else {
            path = address.sun_path;
            socketId = {bound.st_dev, bound.st_ino};
        }
    }
    if (listener < 0) {
        qDebug("show requests cannot be received");
        return;
    }
    auto* notifier = new QSocketNotifier(listener, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &ShowRequests::accept);
}

ShowRequests::~ShowRequests()
{
    if (listener < 0)
        return;
    ::close(listener);
    // The socket goes with the copy that made it, unless something else has taken its place since.
    struct stat now;
    if (::lstat(path.constData(), &now) == 0 && now.st_dev == socketId.first && now.st_ino == socketId.second)
        ::unlink(path.constData());
}

void ShowRequests::accept()
{
    for (;;) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        new Caller(fd, this, show);
    }
}

bool askToShow(const QString& name)
{
    sockaddr_un address;
    if (!socketAddress(name, &address))
        return false;
    QElapsedTimer clock;
    clock.start();
    // A copy that has just taken the guard may not listen yet: it is asked again for a while.
    int fd = -1;
    for (;;) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        const timeval wait{kWaitMs / 1000, (kWaitMs % 1000) * 1000};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            break;
        ::close(fd);
        if (clock.elapsed() >= kWaitMs)
            return false;
        ::usleep(20 * 1000);
    }
    const size_t length = sizeof kShowRequest - 1;
    bool answered = ::send(fd, kShowRequest, length, MSG_NOSIGNAL) == ssize_t(length);
    // The running copy hangs up once it has read the request; one that does not within the time left
    // does not answer.
    const qint64 left = std::max<qint64>(kAnswerMs - clock.elapsed(), 100);
    const timeval wait{long(left / 1000), long((left % 1000) * 1000)};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char answer;
    ssize_t got;
    do
        got = ::recv(fd, &answer, 1, 0);
    while (got < 0 && errno == EINTR);
    answered = answered && got == 0;
    ::close(fd);
    return answered;
}

#endif
