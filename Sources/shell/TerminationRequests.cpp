/*
 * Turns SIGTERM, SIGINT and SIGHUP into an ordinary quit of the event loop. The handler writes one
 * byte into a socket pair; the notifier wakes on the other end, drains it and calls quit. The pair
 * is file-wide because a signal handler is given no object, so only one instance may exist at a
 * time.
 */
#include "shell/TerminationRequests.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array handledSignals{SIGTERM, SIGINT, SIGHUP};

// [0] is read on the main thread, [1] written by the handler.
int requestPipe[2] = {-1, -1};

void onSignal(int)
{
    // The write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(requestPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationRequests::TerminationRequests(QObject *parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, requestPipe) != 0)
        return;
    // With both ends non-blocking, the handler cannot stall on a full buffer and the drain loop
    // ends once nothing is left to read.
    for (const int fd : requestPipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    m_notifier = new QSocketNotifier(requestPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [] {
        char bytes[16];
        while (::read(requestPipe[0], bytes, sizeof bytes) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : handledSignals)
        ::sigaction(signal, &action, nullptr);
}

TerminationRequests::~TerminationRequests()
{
    // Past the event loop a signal ends the program the default way again.
    struct sigaction action = {};
    // This comes before the descriptors close, so that the handler cannot write to a closed one.
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : handledSignals)
        ::sigaction(signal, &action, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    for (int &fd : requestPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
