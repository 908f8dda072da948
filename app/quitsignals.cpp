/*
 * Turns SIGINT, SIGTERM and SIGHUP into a call on the event loop through a socket pair: the
 * handler writes one byte to end 0, and a notifier on end 1 reads it and runs quit. A byte written
 * before onQuitSignal waits in the socket until the notifier exists.
 */
#include "app/quitsignals.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Both ends stay -1 until socketpair succeeds.
int signalPipe[2] = {-1, -1};

void handleSignal(int)
{
    // Only async-signal-safe work here: wake the event loop.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

void catchQuitSignals()
{
    // A second call does nothing, so every caller shares one pair.
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kQuitSignals) {
        ::sigaction(signal, &action, nullptr);
        sigaddset(&set, signal);
    }
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void onQuitSignal(std::function<void()> quit)
{
    catchQuitSignals();
    if (signalPipe[1] < 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, quit = std::move(quit)] {
        char byte;
        [[maybe_unused]] const auto read = ::read(signalPipe[1], &byte, 1);
        // Later signals only add bytes to the socket; quit runs once.
        notifier->setEnabled(false); // once is enough
        quit();
    });
}
#else
void catchQuitSignals() {}
void onQuitSignal(std::function<void()>) {}
#endif
