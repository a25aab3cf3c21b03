#include "platform/PortListeners.h"

#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/ProcessIdentity.h"
#include "platform/ToolPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QSet>

#include <arpa/inet.h>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// A /proc/net table is a line per socket; a busy machine has thousands.
constexpr qint64 largestSocketTable = 16 * 1024 * 1024;

std::optional<quint32> hexWord(QByteArrayView text)
{
    // The whole text must be a hexadecimal number that fits 32 bits; anything else gives no value
    // rather than 0, which would read as the wildcard address.
    bool read = false;
    const quint32 value = QByteArray(text.data(), text.size()).toUInt(&read, 16);
    return read ? std::optional<quint32>(value) : std::nullopt;
}

// Whether a local address of the table (the kernel's words as it prints them) takes a connection
// to 127.0.0.1: the loopback address itself, the wildcard, or either mapped into IPv6.
bool takesLoopback(QByteArrayView address)
{
    if (address.size() == 8) {
        const auto word = hexWord(address);
        return word && (ntohl(*word) == INADDR_LOOPBACK || *word == 0);
    }
    if (address.size() != 32)
        return false;
    quint32 words[4];
    // An IPv6 address is four such words, each swapped by itself: 0000000000000000FFFF00000100007F
    // becomes 0, 0, FFFF and 7F000001, the mapped 127.0.0.1.
    for (int i = 0; i < 4; ++i) {
        const auto word = hexWord(address.sliced(i * 8, 8));
        if (!word)
            return false;
        words[i] = ntohl(*word);
    }
    if (words[0] != 0 || words[1] != 0)
        return false;
    if (words[2] == 0 && words[3] == 0)
        return true; // `::`, which takes IPv4 too unless the socket is IPv6-only
    // `::1` ends up here with the words 0, 0, 0, 1 and is refused: a socket bound to it takes no
    // IPv4 connection.
    return words[2] == 0xffff && (words[3] == INADDR_LOOPBACK || words[3] == 0);
}

// Guards standInPorts. A port added twice is in the list twice and needs two removals.
QMutex standInLock;
QList<int> standInPorts;

// A test's stand-in gateway: this process holding one of the stand-in ports.
std::optional<PortListeners::Process> standInHolder(const PortListeners::Listener &listener)
{
    {
        const QMutexLocker locker(&standInLock);
        // The lock is held for this look-up only, not for the walk through the descriptors below.
        if (!standInPorts.contains(listener.port) || listener.owner != uint(::getuid()))
            return std::nullopt;
    }
    PortListeners::Process process{::getpid(), QStringLiteral("openclaw-gateway"), QStringLiteral("openclaw-gateway")};
#if defined(Q_OS_MACOS)
    return listener.processes.value(0).pid == ::getpid() ? std::optional(process) : std::nullopt;
#else
    // Only a socket this process really holds.
    const QString fdDirectory = QStringLiteral("/proc/self/fd");
    // QDir::System is needed: a descriptor that is a socket shows as a link to nothing on disk,
    // which QDir otherwise leaves out.
    for (const QString &descriptor : QDir(fdDirectory).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        // symLinkTarget gives an absolute path, putting the folder before "socket:[…]", so only
        // the end is compared.
        if (QFile::symLinkTarget(fdDirectory + QLatin1Char('/') + descriptor).endsWith(QStringLiteral("socket:[") + listener.socket + QLatin1Char(']')))
            return process;
    }
    return std::nullopt;
#endif
}

#if !defined(Q_OS_MACOS)

// The processes of this user whose open files include one of `sockets` ("socket:[<inode>]").
QHash<QString, QList<PortListeners::Process>> processesHolding(const QSet<QString> &sockets)
{
    QHash<QString, QList<PortListeners::Process>> found;
    const uid_t self = ::getuid();
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool read = false;
        // The folders of processes are named by number; others, such as "self" and "net", are
        // passed over.
        const qint64 pid = name.toLongLong(&read);
        if (!read || pid <= 0)
            continue;
        const QString directory = QStringLiteral("/proc/") + name;
        struct stat info{};
        // Another user's open files cannot be read; they are not asked.
        if (::stat(QFile::encodeName(directory).constData(), &info) != 0 || info.st_uid != self)
            continue;
        const QString fdDirectory = directory + QStringLiteral("/fd");
        const QStringList descriptors = QDir(fdDirectory).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &descriptor : descriptors) {
            char target[128];
            // readlink adds no terminating zero, so only `length` says where the text ends. A
            // descriptor closed since the listing gives -1 and is skipped by the next check.
            const ssize_t length = ::readlink(QFile::encodeName(fdDirectory + QLatin1Char('/') + descriptor).constData(),
                                              target, sizeof target - 1);
            if (length <= 8 || ::strncmp(target, "socket:[", 8) != 0)
                continue;
            // "socket:[12345]" has 14 characters: 8 stand before the inode and one bracket after
            // it, which leaves 14 - 9 = 5 digits.
            const QString inode = QString::fromLatin1(target + 8, int(length - 9));
            if (!sockets.contains(inode))
                continue;
            const ProcessIdentity::CommandLine commandLine = ProcessIdentity::commandLine(
                FileSystem::readRegularFile(directory + QStringLiteral("/cmdline"), 64 * 1024).value_or(QByteArray()));
            // A process whose command line cannot be read is still listed. The search of its
            // descriptors ends at the first match, so a socket held under two descriptors names it
            // once; this suits holders, which asks for one socket at a time.
            found[inode].append({pid, commandLine.command, commandLine.arguments});
            break;
        }
    }
    return found;
}

#endif

} // namespace

void PortListeners::addStandInGatewayPort(int port)
{
    const QMutexLocker locker(&standInLock);
    standInPorts.append(port);
}

void PortListeners::removeStandInGatewayPort(int port)
{
    const QMutexLocker locker(&standInLock);
    standInPorts.removeOne(port);
}

QList<PortListeners::Listener> PortListeners::parseProcNet(const QByteArray &table, int port)
{
    QList<Listener> listeners;
    const QList<QByteArray> lines = table.split('\n');
    // The first line holds the column titles.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        // sl local rem st tx:rx tr:when retrnsmt uid timeout inode
        if (fields.size() < 10 || fields[3] != "0A")
            continue;
        // Address and port are joined by a colon, both in hex: "0100007F:1F90" is port 8080.
        const qsizetype colon = fields[1].lastIndexOf(':');
        if (colon < 0)
            continue;
        const auto localPort = hexWord(QByteArrayView(fields[1]).sliced(colon + 1));
        if (!localPort || int(*localPort) != port || !takesLoopback(QByteArrayView(fields[1]).first(colon)))
            continue;
        bool ownerRead = false;
        const uint owner = fields[7].toUInt(&ownerRead);
        if (!ownerRead)
            continue;
        // The processes stay empty here; the inode kept as `socket` is what holders searches by.
        listeners.append({port, owner, QString::fromLatin1(fields[9]), {}});
    }
    return listeners;
}

// Each line is one letter and its value, and a process's lines come before those of its files.
// "p812", "cnode", "u501", "f23", "d0x5a" give one listener of user 501 with the socket
// "812:23:0x5a".
QList<PortListeners::Listener> PortListeners::parseLsofFields(const QByteArray &fields, int port)
{
    QList<Listener> listeners;
    Process process;
    std::optional<uint> owner;
    for (const QByteArray &line : fields.split('\n')) {
        if (line.isEmpty())
            continue;
        const QByteArray value = line.mid(1);
        switch (line.at(0)) {
        case 'p':
            process = Process{value.toLongLong(), {}, {}};
            // Forgotten with each new process, so that one without a readable user id does not
            // inherit the previous one's.
            owner.reset();
            break;
        case 'c': process.command = QString::fromUtf8(value); break;
        case 'u': {
            bool read = false;
            const uint uid = value.toUInt(&read);
            owner = read ? std::optional<uint>(uid) : std::nullopt;
            break;
        }
        case 'f':
            if (process.pid > 0 && owner)
                listeners.append({port, *owner, QStringLiteral("%1:%2").arg(process.pid).arg(QString::fromUtf8(value)), {process}});
            break;
        case 'd':
            // The device belongs to the file line before it. If that line made no listener, the
            // last one may be another process's, and its socket must not be extended.
            if (!listeners.isEmpty() && listeners.last().processes.value(0).pid == process.pid)
                listeners.last().socket += QLatin1Char(':') + QString::fromUtf8(value);
            break;
        default: break;
        }
    }
    return listeners;
}

#if defined(Q_OS_MACOS)

std::optional<QList<PortListeners::Listener>> PortListeners::onLoopback(int port)
{
    ChildProcess lsof;
    // No value means that the question could not be answered; an empty list means that nothing
    // listens. -n and -P keep lsof from looking up host and port names.
    if (!lsof.start({.program = ToolPaths::path(Tool::Lsof),
                     .arguments = {QStringLiteral("-nP"), QStringLiteral("-iTCP:%1").arg(port),
                                   QStringLiteral("-sTCP:LISTEN"), QStringLiteral("-Fpcufd")},
                     .errors = ChildProcess::Errors::Discarded}))
        return std::nullopt;
    const ChildProcess::Collected collected = lsof.collect({.timeout = std::chrono::seconds(3)});
    // lsof exits 1 when it finds nothing, which is an answer too.
    if (collected.timedOut || (collected.exitStatus != 0 && !collected.output.isEmpty()) || collected.exitStatus > 1)
        return std::nullopt;
    return parseLsofFields(collected.output, port);
}

QList<PortListeners::Process> PortListeners::holders(const Listener &listener)
{
    if (const auto standIn = standInHolder(listener))
        return {*standIn};
    QList<Process> processes;
    for (Process process : listener.processes) {
        ChildProcess ps;
        // The empty title in "command=" keeps ps from printing a header line. If ps fails, the
        // process is listed all the same, without arguments from it.
        if (ps.start({.program = ToolPaths::path(Tool::Ps),
                      .arguments = {QStringLiteral("-o"), QStringLiteral("command="), QStringLiteral("-p"),
                                    QString::number(process.pid)},
                      .errors = ChildProcess::Errors::Discarded})) {
            const ChildProcess::Collected collected = ps.collect({.timeout = std::chrono::seconds(3)});
            if (!collected.timedOut && collected.exitStatus == 0)
                process.arguments = ChildProcess::decode(collected.output).trimmed();
        }
        processes.append(process);
    }
    return processes;
}

#else

std::optional<QList<PortListeners::Listener>> PortListeners::onLoopback(int port)
{
    QList<Listener> listeners;
    // One readable table is enough for an answer, as a system without IPv6 has no tcp6. Only when
    // neither can be read is there no value.
    bool readAny = false;
    for (const QString &table : {QStringLiteral("/proc/net/tcp"), QStringLiteral("/proc/net/tcp6")}) {
        const std::optional<QByteArray> contents = FileSystem::readRegularFile(table, largestSocketTable);
        if (!contents)
            continue;
        readAny = true;
        listeners += parseProcNet(*contents, port);
    }
    return readAny ? std::optional<QList<Listener>>(listeners) : std::nullopt;
}

QList<PortListeners::Process> PortListeners::holders(const Listener &listener)
{
    if (const auto standIn = standInHolder(listener))
        return {*standIn};
    // Empty when the socket has closed since or when only processes of other users hold it.
    return processesHolding({listener.socket}).value(listener.socket);
}

#endif

} // namespace platform
