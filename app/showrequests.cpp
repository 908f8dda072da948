#include "app/showrequests.h"

#ifdef Q_OS_WIN
#include <QElapsedTimer>
#include <QLocalSocket>
#else
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
// How long a later start waits in all for the running copy to take its request.
constexpr int kAnswerMs = 1900;
// A request longer than this (a command with a great many files) is not heard.
constexpr int kMaxRequest = 1 << 20;

} // namespace

bool ShowRequests::handle(const QByteArray& request)
{
    if (request == kShowRequest)
        show();
    else if (request == kQuitRequest)
        quit();
    else
        return false;
    return true;
}

#ifdef Q_OS_WIN

ShowRequests::ShowRequests(const QString& name, std::function<void()> show, std::function<void()> quit,
                           Command command)
    : show(std::move(show)), quit(std::move(quit)), command(std::move(command))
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
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxRequest)
                    socket->abort();
                return;
            }
            const QByteArray request = socket->readLine(kMaxRequest);
            disconnect(socket, &QLocalSocket::readyRead, socket, nullptr);
            if (request == kShowRequest || request == kQuitRequest) {
                socket->disconnectFromServer();
                handle(request);
                return;
            }
            socket->write(command(request)); // hangs up once the answer is written
            socket->disconnectFromServer();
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

Asked askToRun(const QString& name, const QByteArray& request, int waitMs, QByteArray* reply)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kWaitMs))
        return Asked::NoOne;
    socket.write(request);
    QElapsedTimer clock;
    clock.start();
    while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState &&
           clock.elapsed() < waitMs)
        socket.waitForReadyRead(int(qMax<qint64>(1, waitMs - clock.elapsed())));
    if (!socket.canReadLine())
        return Asked::NoAnswer;
    *reply = socket.readLine();
    return Asked::Answered;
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

// Sends all of data on a blocking socket; false when it could not (the caller hung up, or took
// nothing for the socket's send timeout).
bool sendAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t sent = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        done += sent;
    }
    return true;
}

// One caller: reads its request as it arrives, and ends the connection once the request is heard
// (and, for a command, answered), on anything else, or when the caller hangs up. Only a caller of
// the same user is heard.
class Caller : public QObject
{
public:
    // plain: handles "show" and "quit", and says whether the request was one of them; command answers
    // the others.
    Caller(int fd, QObject* parent, const std::function<bool(const QByteArray&)>& plain,
           const ShowRequests::Command& command)
        : QObject(parent), fd(fd), notifier(fd, QSocketNotifier::Read, this), plain(plain), command(command)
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
        char buffer[4096];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (got > 0)
            request.append(buffer, int(got));
        const bool whole = request.endsWith('\n');
        if (got > 0 && !whole && !request.contains('\n') && request.size() < kMaxRequest)
            return;
        notifier.setEnabled(false);
        deleteLater(); // hangs up
        if (!sameUser || !whole)
            return;
        if (plain(request))
            return;
        const QByteArray reply = command(request);
        // The answer goes out whole, unless the caller takes nothing for a second.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const timeval wait{kWaitMs / 1000, (kWaitMs % 1000) * 1000};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        sendAll(fd, reply);
    }

    int fd;
    QSocketNotifier notifier;
    std::function<bool(const QByteArray&)> plain;
    ShowRequests::Command command;
    QByteArray request;
    bool sameUser = false;
};

} // namespace

ShowRequests::ShowRequests(const QString& name, std::function<void()> show, std::function<void()> quit,
                           Command command)
    : show(std::move(show)), quit(std::move(quit)), command(std::move(command))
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
        new Caller(
            fd, this, [this](const QByteArray& request) { return handle(request); }, command);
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

Asked askToRun(const QString& name, const QByteArray& request, int waitMs, QByteArray* reply)
{
    sockaddr_un address;
    if (!socketAddress(name, &address))
        return Asked::NoOne;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Asked::NoOne;
    const timeval sendWait{kWaitMs / 1000, (kWaitMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendWait, sizeof sendWait);
    const timeval replyWait{waitMs / 1000, (waitMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &replyWait, sizeof replyWait);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return Asked::NoOne;
    }
    Asked asked = Asked::NoAnswer;
    if (sendAll(fd, request)) {
        // The running copy answers with one line and hangs up.
        QByteArray answer;
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            answer.append(buffer, int(got));
        }
        if (answer.endsWith('\n')) {
            *reply = answer;
            asked = Asked::Answered;
        }
    }
    ::close(fd);
    return asked;
}

#endif
