#include "app/showrequests.h"

#ifdef Q_OS_WIN
#include <QLocalSocket>
#else
#include <QFile>
#include <QSocketNotifier>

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
constexpr char kQuitRequest[] = "quit\n";
constexpr int kWaitMs = 1000;

} // namespace

void ShowRequests::handle(const QByteArray& request)
{
    if (request == kShowRequest)
        show();
    else if (request == kQuitRequest)
        quit();
}

#ifdef Q_OS_WIN

ShowRequests::ShowRequests(const QString& name, std::function<void()> show, std::function<void()> quit)
    : show(std::move(show)), quit(std::move(quit))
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
            if (socket->canReadLine()) {
                const QByteArray request = socket->readLine(64);
                socket->disconnectFromServer();
                handle(request);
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
    // The running copy hangs up once it has read the request.
    if (sent && socket.state() == QLocalSocket::ConnectedState)
        socket.waitForDisconnected(kWaitMs);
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
    Caller(int fd, QObject* parent, const std::function<void(const QByteArray&)>& handle)
        : QObject(parent), fd(fd), notifier(fd, QSocketNotifier::Read, this), handle(handle)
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
        if (sameUser)
            handle(request);
    }

    int fd;
    QSocketNotifier notifier;
    std::function<void(const QByteArray&)> handle;
    QByteArray request;
    bool sameUser = false;
};

} // namespace

ShowRequests::ShowRequests(const QString& name, std::function<void()> show, std::function<void()> quit)
    : show(std::move(show)), quit(std::move(quit))
{
    sockaddr_un address;
    if (socketAddress(name, &address))
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener >= 0) {
        // Only the holder of the instance guard listens, so a socket that is already there is left over.
        struct stat old;
        if (::lstat(address.sun_path, &old) == 0 && S_ISSOCK(old.st_mode))
            ::unlink(address.sun_path);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 8) != 0) {
            ::close(listener);
            listener = -1;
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
    if (listener >= 0)
        ::close(listener);
}

void ShowRequests::accept()
{
    for (;;) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        new Caller(fd, this, [this](const QByteArray& request) { handle(request); });
    }
}

bool askToShow(const QString& name)
{
    sockaddr_un address;
    if (!socketAddress(name, &address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const timeval wait{kWaitMs / 1000, (kWaitMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    bool sent = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    const size_t length = sizeof kShowRequest - 1;
    sent = sent && ::send(fd, kShowRequest, length, MSG_NOSIGNAL) == ssize_t(length);
    // The running copy hangs up once it has read the request.
    char answer;
    if (sent)
        ::recv(fd, &answer, 1, 0);
    ::close(fd);
    return sent;
}

#endif
