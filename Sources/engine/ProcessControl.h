#pragma once

#include "engine/ProcessTable.h"
#include "engine/StepResult.h"

#include <QtCore/QList>
#include <QtCore/QSet>

#include <functional>
#include <optional>

// Stopping processes safely: one process the user picked, the performance autopilot's set, and
// LM Studio's worker processes. Each chooses from a process table in-process and signals by
// kill(2), never by a pattern run through a shell (a shell holding the pattern would match itself,
// and a pattern matches whatever merely mentions it).
class ProcessControl
{
public:
    ProcessControl() = delete;

    // Sends a signal; 0 when sent, else the errno. The system one is kill(2).
    using SignalSender = std::function<int(qint64 pid, int signal)>;
    static int systemSignal(qint64 pid, int signal);

    // TERM to one process: refused for this application itself, for a pid that is not one process
    // (0 and below signal groups or every process), and for another user's process (`owner` is
    // that process's user id, none when unknown, as for a process that is gone).
    static StepResult terminate(qint64 pid, qint64 ownPid, std::optional<uint> owner, uint user,
                                const SignalSender &send);

    // The autopilot's set: this user's LM Studio and gateway processes with their descendants,
    // and LM Studio's bundled Node helpers; never `ownPid`. The gateway is judged as
    // SystemResourceMetrics::classify judges it, with the pids the service manager or the
    // supervisor records.
    static QList<qint64> autopilotTargets(const ProcessTable &table, uint user, qint64 ownPid,
                                          const QSet<qint64> &recordedGateways = {});
    // TERM to every target; ok names what was stopped.
    static StepResult runAutopilot(const ProcessTable &table, uint user, qint64 ownPid, const SignalSender &send,
                                   const QSet<qint64> &recordedGateways = {});

    // LM Studio's model workers: "llmworker" in the argument line, with "LM Studio.app" or
    // ".lmstudio"; this user's only, never `ownPid`.
    static QList<qint64> lmStudioWorkers(const ProcessTable &table, uint user, qint64 ownPid);
};
