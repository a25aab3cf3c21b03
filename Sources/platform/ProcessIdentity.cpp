/*
 * Answers who a process number stands for and whether it is still in use, from what the system
 * reports. On Linux the facts come from text files under /proc, on macOS the start time comes from
 * sysctl. A fact that cannot be read gives no start time, and does not count as proof that a
 * process is gone.
 */
#include "platform/ProcessIdentity.h"

#include "platform/FileSystem.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cerrno>
#include <csignal>

#include <sys/wait.h>

#if defined(Q_OS_MACOS)
#include <sys/sysctl.h>
#endif

namespace platform {
namespace {

std::optional<QByteArray> procFile(pid_t pid, const char *name)
{
    return FileSystem::readRegularFile(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)), 64 * 1024);
}

} // namespace

std::optional<qint64> ProcessIdentity::startTime(pid_t pid)
{
    if (pid <= 0)
        return std::nullopt;
#if defined(Q_OS_MACOS)
    int request[] = {CTL_KERN, KERN_PROC, KERN_PROC_PID, int(pid)};
    struct kinfo_proc info = {};
    size_t size = sizeof info;
    // For an unknown number sysctl can succeed and fill in nothing, so the size is checked too.
    if (::sysctl(request, 4, &info, &size, nullptr, 0) != 0 || size == 0)
        return std::nullopt;
    return qint64(info.kp_proc.p_starttime.tv_sec);
#else
    const std::optional<QByteArray> stat = procFile(pid, "stat");
    if (!stat)
        return std::nullopt;
    // The start time is the 20th field after the command name.
    const QList<QByteArray> fields = statFieldsAfterCommand(*stat);
    if (fields.size() <= 19)
        return std::nullopt;
    bool ok = false;
    const qint64 value = fields.at(19).toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
#endif
}

QList<QByteArray> ProcessIdentity::statFieldsAfterCommand(const QByteArray &stat)
{
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return {};
    // simplified() drops the blank after the parenthesis, which would otherwise give an empty
    // first field and shift every index: "7 (a) b) S 1" gives "S", "1".
    return stat.mid(nameEnd + 1).simplified().split(' ');
}

bool ProcessIdentity::isDefinitelyGone(pid_t pid)
{
    // To kill, zero and negative numbers mean process groups, so they must not get there.
    if (pid <= 0)
        return true;
    // Signal 0 delivers nothing and tests existence; EPERM still proves a process is there.
    if (::kill(pid, 0) != 0)
        return errno == ESRCH;
#if defined(Q_OS_LINUX)
    // A zombie keeps its number until its parent reaps it, but it holds nothing any more.
    const std::optional<QByteArray> status = procFile(pid, "status");
    if (!status)
        return false;
    bool zombie = false;
    bool oneThread = false;
    for (const QByteArray &line : status->split('\n')) {
        const QByteArray simplified = line.simplified();
        if (simplified.startsWith("State:"))
            zombie = simplified.mid(6).trimmed().startsWith('Z');
        else if (simplified.startsWith("Threads:"))
            oneThread = simplified.mid(8).trimmed() == "1";
    }
    // The main thread can show as a zombie while other threads run on, so one remaining thread is
    // required as well.
    return zombie && oneThread;
#else
    return false;
#endif
}

ProcessIdentity::CommandLine ProcessIdentity::commandLine(QByteArray words)
{
    while (words.endsWith('\0'))
        words.chop(1);
    if (words.isEmpty())
        return {};
    const qsizetype end = words.indexOf('\0');
    CommandLine line;
    line.command = QString::fromUtf8(end < 0 ? words : words.left(end));
    // The command is copied out before this replaces the NULs in place: "ls\0-l\0" gives "ls" and
    // "ls -l".
    line.arguments = QString::fromUtf8(words.replace('\0', ' '));
    return line;
}

void ProcessIdentity::collectIfEnded(pid_t pid)
{
    int status = 0;
    // Repeats after an interrupting signal alone; a running child gives 0 and a process that is
    // not ours ECHILD, and both end the loop.
    while (::waitpid(pid, &status, WNOHANG) < 0 && errno == EINTR) {
    }
}

} // namespace platform
