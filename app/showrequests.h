// A later start of the program asks the running copy to bring its window back, over a local channel
// that only the same user can reach; the instance guard still decides which copy runs. The Windows
// setup program asks on the same channel for the running copy to quit before it replaces its files
// (one line, "quit").
#pragma once

#include <QObject>

#include <functional>

#ifdef Q_OS_WIN
#include <QLocalServer>
#endif

class ShowRequests : public QObject
{
public:
    // Listens on name (taking over a channel left behind by a copy that ended without closing it)
    // and calls show for each request to show, quit for each request to quit.
    ShowRequests(const QString& name, std::function<void()> show, std::function<void()> quit);
    ~ShowRequests() override;

private:
    void accept();
    void handle(const QByteArray& request); // one line, with its line end

    std::function<void()> show;
    std::function<void()> quit;
#ifdef Q_OS_WIN
    QLocalServer server;
#else
    // A Unix socket of its own: the network module would load eight more libraries at every start
    // (about 1 MiB more resident memory and 6 ms more processor time before the first frame).
    int listener = -1;
#endif
};

// Asks the copy listening on name to show its window; false when none took the request.
bool askToShow(const QString& name);
