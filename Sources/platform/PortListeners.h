#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace platform {

// Who listens on a TCP port of this machine's loopback: anything can, so an answer there is only
// as good as its listener. On Linux the sockets come from /proc/net/tcp and tcp6 and their
// processes from the socket links under /proc/<pid>/fd; on macOS both come from `lsof`.
class PortListeners
{
public:
    PortListeners() = delete;

    struct Process
    {
        qint64 pid = 0;
        QString command;   // the program (argv[0], or the name the system gives)
        QString arguments; // the whole argument line, words joined by blanks; empty when unknown
    };

    struct Listener
    {
        int port = 0;
        uint owner = 0;  // the user id the socket belongs to
        QString socket;  // tells this socket from a later one on the same port
        QList<Process> processes; // those holding it that could be read (filled by holders())
    };

    // Every listening socket that takes connections to 127.0.0.1:`port`. None when the system does
    // not say; empty when nobody listens.
    static std::optional<QList<Listener>> onLoopback(int port);
    // The processes that hold `listener`'s socket, as far as this user may read them.
    static QList<Process> holders(const Listener &listener);

    // Tests: this process's own servers on these ports are reported as held by the gateway's
    // process (titled "openclaw-gateway"), so that a test's stand-in gateway counts as one.
    static void addStandInGatewayPort(int port);
    static void removeStandInGatewayPort(int port);

    // The listening sockets of a /proc/net/tcp or /proc/net/tcp6 table that take 127.0.0.1:`port`
    // (the loopback address, the wildcard, or loopback mapped into IPv6). `socket` is the inode.
    static QList<Listener> parseProcNet(const QByteArray &table, int port);
    // `lsof -F pcufd` output (lines "p<pid>", "c<command>", "u<uid>", "f<fd>", "d<device>").
    static QList<Listener> parseLsofFields(const QByteArray &fields, int port);
};

} // namespace platform
