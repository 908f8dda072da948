#include "app/showrequests.h"

#include <QLocalSocket>

namespace
{

constexpr char kShowRequest[] = "show\n";
constexpr int kWaitMs = 1000;

} // namespace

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
    // The running copy hangs up once it has read the request.
    if (sent && socket.state() == QLocalSocket::ConnectedState)
        socket.waitForDisconnected(kWaitMs);
    return sent;
}
