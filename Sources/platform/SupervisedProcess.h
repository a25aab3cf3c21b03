#pragma once

#include "platform/Environment.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>
#include <optional>

#include <sys/types.h>

namespace platform {

// A long-running process that Quillmere starts and looks after without a service manager: detached
// in a session of its own so that it outlives the window, its output appended to a log file, and
// its identity kept in a pid file that is trusted only while /proc still shows the same process.
//
// Linux only in practice (it reads /proc); the code builds everywhere.
class SupervisedProcess
{
public:
    // Who the pid file says is running: the pid, the process's start time (clock ticks after boot,
    // as /proc/<pid>/stat gives it, so a reused pid never matches) and its command line.
    struct Record
    {
        pid_t pid = -1;
        qint64 startTime = -1;
        QStringList commandLine;

        friend bool operator==(const Record &, const Record &) = default;
    };

    // Starts `program` (absolute path) with `arguments` in a new session: standard input reads
    // /dev/null, standard output and standard error are appended to `logPath` (created 0600, its
    // folder 0700), no other descriptor is inherited. Never waits for the process.
    static std::optional<Record> start(const QString &program, const QStringList &arguments,
                                       const Environment &environment, const QString &workingDirectory,
                                       const QString &logPath, QString *error = nullptr,
                                       const QString &procRoot = QStringLiteral("/proc"));

    // The pid file: written atomically with mode 0600; read back, none when missing or malformed.
    static bool writeRecord(const QString &pidFile, const Record &record, QString *error = nullptr);
    static std::optional<Record> readRecord(const QString &pidFile);

    // Whether the record still names a live process: same start time, not a zombie, and the same
    // command line, or a single word beginning with `titlePrefix` (a program that renames itself,
    // as Node's process.title does, keeps counting as itself).
    static bool isTrusted(const Record &record, const QString &titlePrefix,
                          const QString &procRoot = QStringLiteral("/proc"));

    // The trusted record of the pid file; a stale file (process gone or pid reused) is removed and
    // gives none. Nothing is ever signalled on the word of a stale file.
    static std::optional<Record> running(const QString &pidFile, const QString &titlePrefix,
                                         const QString &procRoot = QStringLiteral("/proc"));

    // Whether the process has ended (reaped, if it was ours). Unlike isTrusted it does not look at
    // the command line, which a starting program may not have settled yet.
    static bool hasEnded(const Record &record, const QString &procRoot = QStringLiteral("/proc"));

    // Ends the record's whole process group: SIGTERM, then SIGKILL once `grace` has passed.
    // Returns when no member is left (true) or a short while after the kill (false).
    static bool stop(const Record &record, std::chrono::milliseconds grace);
};

} // namespace platform
