/*
 * Starts a detached child with posix_spawn, records who it is, and later judges from /proc whether
 * that same process still runs. start() returns a Record but writes no pid file; the caller passes
 * the record to writeRecord(), and running() reads it back, compares it with /proc and removes the
 * file when the two disagree. Pid and start time together identify a process, because pids are
 * reused. stop() takes its record as given and compares no start time, so that check belongs
 * before the call.
 */
#include "platform/SupervisedProcess.h"

#include "platform/ChildReaper.h"
#include "platform/FileSystem.h"
#include "platform/ProcessIdentity.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

using namespace std::chrono_literals;

constexpr qint64 supervisedPidFileLimit = 64 * 1024;

// What /proc/<pid>/stat says of a process: its state letter, process group and start time.
struct ProcessStatus
{
    QChar state;
    pid_t processGroup = -1;
    qint64 startTime = -1;
};

// None stands for an unreadable and for a malformed stat alike. hasEnded() takes it as ended,
// isTrusted() as no match, and start() leaves the start time at -1.
std::optional<ProcessStatus> supervisedProcessStatus(const QString &procRoot, pid_t pid)
{
    const auto stat = FileSystem::readRegularFile(procRoot + QLatin1Char('/') + QString::number(pid)
                                                      + QStringLiteral("/stat"),
                                                  supervisedPidFileLimit);
    if (!stat)
        return std::nullopt;
    // "pid (command) state ppid pgrp session … starttime …".
    const QList<QByteArray> fields = ProcessIdentity::statFieldsAfterCommand(*stat);
    // The list begins at the state, which is field 3 of the stat line, so index 2 is field 5
    // (process group) and index 19 is field 22 (start time). Reading index 19 needs at least 20
    // entries.
    if (fields.size() < 20 || fields.at(0).size() != 1)
        return std::nullopt;
    bool groupOk = false;
    bool startOk = false;
    ProcessStatus status;
    status.state = QLatin1Char(fields.at(0).at(0));
    status.processGroup = pid_t(fields.at(2).toLongLong(&groupOk));
    status.startTime = fields.at(19).toLongLong(&startOk);
    if (!groupOk || !startOk)
        return std::nullopt;
    return status;
}

QStringList supervisedCommandLine(const QString &procRoot, pid_t pid)
{
    const auto bytes = FileSystem::readRegularFile(procRoot + QLatin1Char('/') + QString::number(pid)
                                                       + QStringLiteral("/cmdline"),
                                                   1024 * 1024);
    QStringList words;
    if (!bytes)
        return words;
    // The kernel ends each argument with a NUL, so "sleep", "60" is stored as sleep\060\0 and the
    // split leaves an empty last piece, which must not count as a word.
    for (const QByteArray &word : bytes->split('\0')) {
        if (!word.isEmpty())
            words.append(QString::fromUtf8(word));
    }
    return words;
}

bool groupIsGone(pid_t group)
{
    // Signal 0 delivers nothing and only tests, and the negative number addresses the whole group.
    // Only ESRCH means that nobody is left; EPERM would mean that a member exists which we may not
    // signal.
    return ::kill(-group, 0) != 0 && errno == ESRCH;
}

std::vector<QByteArray> supervisedEnvironmentBlock(const Environment &environment)
{
    std::vector<QByteArray> block;
    block.reserve(size_t(environment.size()));
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        block.push_back(it.key().toLocal8Bit() + '=' + it.value().toLocal8Bit());
    return block;
}

// The pointers borrow the buffers of `strings`, which must stay alive and unchanged until the
// spawn has returned. The extra null entry marks the end, as argv and envp require.
std::vector<char *> pointersTo(std::vector<QByteArray> &strings)
{
    std::vector<char *> pointers;
    pointers.reserve(strings.size() + 1);
    for (QByteArray &string : strings)
        pointers.push_back(string.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

std::optional<SupervisedProcess::Record> SupervisedProcess::start(const QString &program, const QStringList &arguments,
                                                                  const Environment &environment,
                                                                  const QString &workingDirectory,
                                                                  const QString &logPath, QString *error,
                                                                  const QString &procRoot)
{
    auto fail = [error](const QString &reason) -> std::optional<Record> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    // The folder has to exist before the spawn: the child opens the log itself, and O_CREAT makes
    // the file but not its folder.
    if (!FileSystem::makePrivateDirectory(QFileInfo(logPath).path(), error))
        return std::nullopt;

    std::vector<QByteArray> argumentBytes{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    std::vector<QByteArray> environmentBytes = supervisedEnvironmentBlock(environment);
    std::vector<char *> argv = pointersTo(argumentBytes);
    std::vector<char *> envp = pointersTo(environmentBytes);
    const QByteArray logFile = QFile::encodeName(logPath);
    const QByteArray directory = QFile::encodeName(workingDirectory);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The child carries out these actions in the order they are added. The log must be on standard
    // output before it is duplicated to standard error, and descriptors from 3 up are closed only
    // after that. The log is also opened before the change of directory, so a relative log path is
    // resolved against our directory.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.constData(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // A new session makes the child the leader of its own process group, whose number equals its
    // pid. stop() relies on this when it signals the negated pid.
    short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#if defined(Q_OS_MACOS)
    flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Nothing of ours (sockets, pipes of other runners) may stay open in a process that outlives us.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    // With an empty directory no action is added and the child inherits ours.
    if (!directory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, directory.constData());
    posix_spawnattr_setflags(&attributes, flags);
    // Blocked and ignored signals are inherited through exec. The empty mask here and the default
    // handling below keep our own settings from making the child deaf to the SIGTERM that stop()
    // sends.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    sigset_t defaultSignals;
    sigemptyset(&defaultSignals);
    for (const int signal : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD})
        sigaddset(&defaultSignals, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaultSignals);

    pid_t pid = -1;
    int spawned = 0;
    {
        // Meant to outlive the window: never taken for an orphan to end at quit.
        const auto noting = ChildReaper::startingChild();
        // No PATH search takes place, hence the absolute path. The error comes back as the return
        // value and not in errno, which is why strerror() is given `spawned` below.
        spawned = ::posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(), envp.data());
        if (spawned == 0)
            ChildReaper::keep(pid);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        return fail(QStringLiteral("%1: %2").arg(program, QString::fromLocal8Bit(std::strerror(spawned))));

    // Reaped the moment it ends, whenever that is, so that a gateway that dies while the window is
    // open never lingers as a zombie. The thread waits for this one process only; a process that
    // outlives the window leaves it behind with the window.
    std::thread([pid] {
        int status = 0;
        // Only a wait interrupted by a signal is repeated. Any other error, such as ECHILD when
        // the child was already reaped elsewhere, ends the thread.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();

    Record record;
    record.pid = pid;
    record.commandLine = QStringList{program} + arguments;
    // A child that has already ended and been reaped has no stat left. Its start time then stays
    // -1, and the record matches no live process.
    if (const auto status = supervisedProcessStatus(procRoot, pid))
        record.startTime = status->startTime;
    return record;
}

bool SupervisedProcess::writeRecord(const QString &pidFile, const Record &record, QString *error)
{
    const QJsonObject object{{QStringLiteral("pid"), qint64(record.pid)},
                             {QStringLiteral("startTime"), record.startTime},
                             {QStringLiteral("commandLine"), QJsonArray::fromStringList(record.commandLine)}};
    return FileSystem::writeFileAtomically(pidFile, QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n', 0600,
                                           error);
}

std::optional<SupervisedProcess::Record> SupervisedProcess::readRecord(const QString &pidFile)
{
    const auto bytes = FileSystem::readRegularFile(pidFile, supervisedPidFileLimit);
    if (!bytes)
        return std::nullopt;
    // Broken JSON gives a null document and so an empty object. Its missing keys come back
    // undefined and fail the type checks below, so no separate parse check is needed.
    const QJsonObject object = QJsonDocument::fromJson(*bytes).object();
    const QJsonValue pid = object.value(QStringLiteral("pid"));
    const QJsonValue startTime = object.value(QStringLiteral("startTime"));
    const QJsonValue commandLine = object.value(QStringLiteral("commandLine"));
    if (!pid.isDouble() || !startTime.isDouble() || !commandLine.isArray())
        return std::nullopt;
    Record record;
    // toInteger() gives 0 for a number that is not whole, such as 12.5, and a pid of 0 is refused
    // below.
    record.pid = pid_t(pid.toInteger());
    record.startTime = startTime.toInteger();
    for (const QJsonValue &word : commandLine.toArray()) {
        if (!word.isString())
            return std::nullopt;
        record.commandLine.append(word.toString());
    }
    // Never a group-wide or self-directed signal from a file's word.
    if (record.pid <= 1 || record.pid == ::getpid() || record.commandLine.isEmpty())
        return std::nullopt;
    return record;
}

bool SupervisedProcess::isTrusted(const Record &record, const QString &titlePrefix, const QString &procRoot)
{
    // Repeats the bound of readRecord() for records that did not come from a file. It matters
    // because stop() negates the pid: 1 would become -1, which kill() takes as every process we
    // may signal, and 0 would address our own group.
    if (record.pid <= 1)
        return false;
    const auto status = supervisedProcessStatus(procRoot, record.pid);
    // If pid 4711 was recorded with start time 90000 and /proc now shows 250000, the number
    // belongs to another process. A zombie (Z) or dead (X) process can still have a /proc entry
    // although it no longer runs.
    if (!status || status->startTime != record.startTime || status->state == QLatin1Char('Z')
        || status->state == QLatin1Char('X'))
        return false;
    const QStringList shown = supervisedCommandLine(procRoot, record.pid);
    if (shown == record.commandLine)
        return true;
    // A program that sets its own title overwrites its argument area, so the command line reads
    // back as one word. An empty prefix turns title matching off.
    if (shown.size() != 1 || titlePrefix.isEmpty())
        return false;
    // Padding around the title is cut first. With the prefix "gateway", the titles "gateway" and
    // "gateway-worker" match, but "gateway2" does not, because a longer title must go on with a
    // hyphen.
    const QString title = shown.constFirst().trimmed();
    return title == titlePrefix || title.startsWith(titlePrefix + QLatin1Char('-'));
}

std::optional<SupervisedProcess::Record> SupervisedProcess::running(const QString &pidFile,
                                                                    const QString &titlePrefix,
                                                                    const QString &procRoot)
{
    const auto record = readRecord(pidFile);
    if (record) {
        ProcessIdentity::collectIfEnded(record->pid);
        if (isTrusted(*record, titlePrefix, procRoot))
            return record;
    }
    // Reached for a malformed file as well as for one whose process no longer matches; both are
    // removed.
    if (QFileInfo::exists(pidFile))
        QFile::remove(pidFile);
    return std::nullopt;
}

bool SupervisedProcess::hasEnded(const Record &record, const QString &procRoot)
{
    ProcessIdentity::collectIfEnded(record.pid);
    const auto status = supervisedProcessStatus(procRoot, record.pid);
    // A different start time also means ended: the recorded process must be gone for its pid to
    // have been given out again.
    return !status || status->startTime != record.startTime || status->state == QLatin1Char('Z')
        || status->state == QLatin1Char('X');
}

bool SupervisedProcess::stop(const Record &record, std::chrono::milliseconds grace)
{
    // A process started in a session of its own leads its group; anything else is signalled alone.
    const auto status = supervisedProcessStatus(QStringLiteral("/proc"), record.pid);
    // Without a status the group is still addressed, since the leader may have ended while other
    // members live on under its number. Pid 4711 in group 4711 gives the target -4711; pid 4711 in
    // group 4000 gives 4711 alone, so that the rest of group 4000 is not hit.
    const bool leadsGroup = !status || status->processGroup == record.pid;
    const pid_t target = leadsGroup ? -record.pid : record.pid;
    auto gone = [&] {
        // A zombie still answers signal 0, so an ended child of ours has to be collected before
        // the test or it would look alive until the deadline.
        ProcessIdentity::collectIfEnded(record.pid);
        return leadsGroup ? groupIsGone(record.pid) : (::kill(record.pid, 0) != 0 && errno == ESRCH);
    };
    ::kill(target, SIGTERM);
    // The steady clock keeps the wait independent of changes to the system time. A grace of zero
    // skips the loop, and SIGKILL follows SIGTERM at once.
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (std::chrono::steady_clock::now() < deadline) {
        if (gone())
            return true;
        std::this_thread::sleep_for(50ms);
    }
    ::kill(target, SIGKILL);
    // SIGKILL cannot be caught, but the process takes a moment to disappear. The calling thread is
    // therefore blocked for up to about the grace plus two seconds.
    const auto killDeadline = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < killDeadline) {
        if (gone())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

} // namespace platform
