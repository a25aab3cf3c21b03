/*
 * Chooses processes from a table captured beforehand and sends them TERM through the sender passed
 * in, so the choice itself touches no process. autopilotTargets makes the choice and runAutopilot
 * walks the same table again to signal and name those processes, while lmStudioWorkers only
 * returns pids. Both selections share one ownership test. terminate works without a table and
 * makes its own checks on the pid and owner it is given. No state is kept between calls.
 */
#include "engine/ProcessControl.h"

#include "engine/SystemResourceMetrics.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <cerrno>
#include <cstring>
#include <signal.h>

namespace {

const QString autopilotApplied =
    QStringLiteral("Performance autopilot applied: stopped Quillmere/LM Studio helper processes");

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The last path component stands for the program: pid 812 with "/usr/local/bin/node" gives "PID
// 812 node", and a command without a slash is shown whole.
QString processLabel(const ProcessEntry &entry)
{
    return QStringLiteral("PID ") + QString::number(entry.pid) + QLatin1Char(' ')
        + entry.command.section(QLatin1Char('/'), -1);
}

// An entry with an unknown owner never passes, because an empty optional equals no user id. Pids
// of 1 and below are left out because kill(2) takes 0 and negative values as groups or every
// process, and 1 is the system's first process.
bool isOwnedBy(const ProcessEntry &entry, uint user, qint64 ownPid)
{
    return entry.owner == user && entry.pid != ownPid && entry.pid > 1;
}

} // namespace

int ProcessControl::systemSignal(qint64 pid, int signal)
{
    return ::kill(pid_t(pid), signal) == 0 ? 0 : errno;
}

StepResult ProcessControl::terminate(qint64 pid, qint64 ownPid, std::optional<uint> owner, uint user,
                                     const SignalSender &send)
{
    if (pid == ownPid)
        return StepResult::fail(QStringLiteral("Cannot kill Quillmere itself"));
    if (pid <= 1)
        return StepResult::fail(QStringLiteral("PID ") + QString::number(pid) + QStringLiteral(" is not a single process"));
    // An unknown owner passes this test, and the sender's own errno then decides the result.
    if (owner && *owner != user)
        return StepResult::fail(QStringLiteral("PID ") + QString::number(pid) + QStringLiteral(" is not owned by current user"));
    if (const int error = send(pid, SIGTERM))
        return StepResult::fail(systemReason(error));
    return StepResult::ok(QStringLiteral("Sent TERM to PID ") + QString::number(pid));
}

QList<qint64> ProcessControl::autopilotTargets(const ProcessTable &table, uint user, qint64 ownPid,
                                               const QSet<qint64> &recordedGateways)
{
    // Classification sees the whole table, before ownership is looked at, so its sets may hold
    // pids that the loop below must still filter out.
    const SystemResourceMetrics::ProcessSets sets = SystemResourceMetrics::classify(table, recordedGateways);
    QList<qint64> targets;
    QSet<qint64> seen;
    for (const ProcessEntry &entry : table) {
        if (!isOwnedBy(entry, user, ownPid) || seen.contains(entry.pid))
            continue;
        if (sets.lmStudio.contains(entry.pid) || sets.gateway.contains(entry.pid)
            || entry.arguments.contains(QLatin1String(".lmstudio/.internal/utils/node"))) {
            seen.insert(entry.pid);
            targets.append(entry.pid);
        }
    }
    return targets;
}

StepResult ProcessControl::runAutopilot(const ProcessTable &table, uint user, qint64 ownPid, const SignalSender &send,
                                        const QSet<qint64> &recordedGateways)
{
    // The loop goes over the table, not the targets, because the labels need the command. A pid
    // listed in two rows is signalled once.
    const QList<qint64> targets = autopilotTargets(table, user, ownPid, recordedGateways);
    QStringList stopped;
    QStringList failures;
    QSet<qint64> signalled;
    for (const ProcessEntry &entry : table) {
        if (!targets.contains(entry.pid) || signalled.contains(entry.pid))
            continue;
        signalled.insert(entry.pid);
        const int error = send(entry.pid, SIGTERM);
        if (error == 0)
            stopped.append(processLabel(entry));
        else if (error != ESRCH) // already gone: nothing left to stop
            failures.append(QStringLiteral("Could not stop ") + processLabel(entry) + QStringLiteral(": ")
                            + systemReason(error));
    }
    // One failure makes the whole result a failure that lists only the failures, although the
    // other targets have already been sent TERM.
    if (!failures.isEmpty())
        return StepResult::fail(failures.join(QLatin1Char('\n')));
    // "none were running" also covers targets that had all exited before their signal.
    return StepResult::ok(autopilotApplied + QStringLiteral(" (")
                          + (stopped.isEmpty() ? QStringLiteral("none were running") : stopped.join(QStringLiteral(", ")))
                          + QLatin1Char(')'));
}

QList<qint64> ProcessControl::lmStudioWorkers(const ProcessTable &table, uint user, qint64 ownPid)
{
    // The two rules LM Studio's own clean-up used: awk patterns, so "." in the first is any character.
    static const QRegularExpression bundle(QStringLiteral("LM Studio.app"));
    QList<qint64> workers;
    for (const ProcessEntry &entry : table) {
        // When the argument line is unknown, the program's path is searched instead.
        const QString &line = entry.arguments.isEmpty() ? entry.command : entry.arguments;
        if (!isOwnedBy(entry, user, ownPid) || !line.contains(QLatin1String("llmworker")))
            continue;
        if ((bundle.match(line).hasMatch() || line.contains(QLatin1String(".lmstudio"))) && !workers.contains(entry.pid))
            workers.append(entry.pid);
    }
    return workers;
}
