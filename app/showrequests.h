// A later start of the program asks the running copy to bring its window back, or to run a command of
// the command line, over a local channel that only the same user can reach; the instance guard still
// decides which copy runs. A request is one line: "show", "quit" (the Windows setup program asks the
// running copy to quit before it replaces its files), or a command, which gets one line back.
#pragma once

#include <QByteArray>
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
    using Command = std::function<QByteArray(const QByteArray& request)>;

    // Listens on name (taking over a channel left behind by a copy that ended without closing it),
    // calls show for each request to show the window and quit for each request to quit, and answers
    // any other request with what command returns for it.
    ShowRequests(const QString& name, std::function<void()> show, std::function<void()> quit,
                 Command command);
    ~ShowRequests() override;

private:
    void accept();
    bool handle(const QByteArray& request); // "show" or "quit" (with its line end): true once done

    std::function<void()> show;
    std::function<void()> quit;
    Command command;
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

enum class Asked {
    NoOne,    // nobody listens on the channel
    Answered, // the answer is in reply
    NoAnswer, // the request went out, but no answer came back in time
};

// Hands the copy listening on name a request (one line) and waits up to waitMs for its answer.
Asked askToRun(const QString& name, const QByteArray& request, int waitMs, QByteArray* reply);
