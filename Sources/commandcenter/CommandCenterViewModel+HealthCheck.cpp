// The seven-item health check: probed on a worker, published whole, summarised in one line.
#include "commandcenter/CommandCenterViewModel.h"

// A call made while a check is running returns at once. Otherwise the running flag stays set from
// before the probe until the items, summary and log line are out, and then the callbacks queued
// behind the check run.
void CommandCenterViewModel::runHealthCheck()
{
    if (m_isHealthCheckRunning)
        return;
    setIsHealthCheckRunning(true);
    setHealthCheckSummary(QStringLiteral("Checking..."));
    addLog(LogLevel::Command, QStringLiteral("Running Control Center health check..."));
    onWorker(
        [calls = engineCalls()] {
            return HealthCheck::items(HealthCheck::probe(*calls.engine, [&calls] { return calls.systemUsage(); }));
        },
             [this](const QList<HealthCheckItem> &items) {
                 setHealthChecks(items);
                 const HealthCheck::Outcome outcome = HealthCheck::outcome(items);
                 setHealthCheckSummary(outcome.summary);
                 addLog(outcome.level, outcome.logLine);
                 setIsHealthCheckRunning(false);
                 // The list is emptied before the callbacks run, so one that queues another adds
                 // to a fresh list, not to the one being walked.
                 for (const auto &waiting : std::exchange(m_afterHealthCheck, {}))
                     waiting();
             });
}
