#pragma once

#include <QtCore/QList>

#include <optional>

#include <sys/types.h>

// What /proc says of the processes on this machine, for tests that must show that nothing was left
// behind or that a process was not touched.
namespace process_table {

// The live (not zombie) processes whose process group is `group`.
QList<pid_t> groupMembers(pid_t group);

// The argument lists of every process, each joined by blanks: what `ps` shows any user.
QList<QByteArray> commandLines();

// The start time of a process (clock ticks after boot, field 22 of /proc/<pid>/stat).
std::optional<qint64> startTime(pid_t pid);

} // namespace process_table
