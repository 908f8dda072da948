// A later start of the program asks the running copy to bring its window back, over a local channel
// that only the same user can reach; the instance guard still decides which copy runs.
#pragma once

#include <QObject>

#include <functional>

#ifdef Q_OS_WIN
#include <QLocalServer>
#else
#include <sys/types.h>

#include <utility>
#endif

class ShowRequests : public QObject
{
public:
    // Listens on name (taking over a channel left behind by a copy that ended without closing it)
    // and calls show for each request.
    ShowRequests(const QString& name, std::function<void()> show);
    ~ShowRequests() override;

private:
    void accept();

    std::function<void()> show;
#ifdef Q_OS_WIN
    QLocalServer server;
#else
    // A Unix socket of its own: the network module would load eight more libraries at every start
    // (about 1 MiB more resident memory and 6 ms more processor time before the first frame).
    int listener = -1;
    QByteArray path;                    // where it listens
    std::pair<dev_t, ino_t> socketId{}; // the socket file it made there
#endif
};

// Asks the copy listening on name to show its window; false when none took the request (none
// listens, or the one that listens did not answer within two seconds).
bool askToShow(const QString& name);
