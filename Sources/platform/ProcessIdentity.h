#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <optional>

#include <sys/types.h>

namespace platform {

// What tells one process from a later one that got the same number: its start time, in the form
// the OpenClaw tool records in the owner payload of its lock files (on Linux the start time in
// clock ticks since boot, field 22 of /proc/<pid>/stat; on macOS the start in whole seconds since
// 1970). Lock files of the tool and ours are judged by the same facts.
class ProcessIdentity
{
public:
    ProcessIdentity() = delete;

    // None when the process is gone or the system does not say.
    static std::optional<qint64> startTime(pid_t pid);
    // The fields of a /proc/<pid>/stat line that follow the command name (the state letter first):
    // the name may hold blanks and parentheses of its own, so they are counted from the last
    // closing one. Empty when the line has no command name.
    static QList<QByteArray> statFieldsAfterCommand(const QByteArray &stat);
    // True only when the process is certainly gone: no such process, or (Linux) a zombie whose
    // every thread has exited. A process we may not signal is alive.
    static bool isDefinitelyGone(pid_t pid);

    // A process's command line as /proc/<pid>/cmdline holds it (words ended by NUL): the program
    // (argv[0]) and the whole line with blanks between its words. Both empty for an empty line (a
    // kernel thread, or a process that just ended).
    struct CommandLine
    {
        QString command;
        QString arguments;
    };
    static CommandLine commandLine(QByteArray words);
    // Collects our child `pid` when it has ended, so that it does not linger as a zombie; returns at
    // once when it runs or is not ours.
    static void collectIfEnded(pid_t pid);
};

} // namespace platform
