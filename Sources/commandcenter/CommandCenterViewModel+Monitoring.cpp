// Opt-in monitoring of the machine, its rating, the process actions and the resource report.
#include "commandcenter/CommandCenterViewModel.h"

#include "commandcenter/CommandCenterConfig.h"

namespace {

using LogLevel = CommandCenterViewModel::LogLevel;

// Samples the machine on a worker, rates the load and publishes both, once on request or
// repeatedly from a timer. Starting runs a chain of refreshes and creates the timer at its end;
// each tick then takes a new sample and now and then checks the gateway too. A generation number,
// changed by every start and stop, lets late answers see that their run is over. Actions that end
// processes are parked until the user confirms, run on a worker, and are followed by a new sample.
// The report is built from the last published sample.
constexpr int heavyProcessLimit = 12;
// Lower than the number of rows sampled, so with 12 rows on screen the report lists the first 10.
constexpr int reportedProcessLimit = 10;

// printf's rounding, as "%.1f" and "%.2f" print.
QString figure(double value, int decimals)
{
    return QString::asprintf("%.*f", decimals, value);
}

} // namespace

QColor CommandCenterViewModel::healthyColor()
{
    return QColor(0x34, 0xC7, 0x59); // the system's green
}

// Either swap or the memory ratio alone can raise the rating. With 12 of 16 GB used the ratio is
// 0.75, a Warning; 15 of 16 GB gives 0.9375, Critical. A total of zero counts as ratio 0, which
// avoids the division and leaves swap to decide.
CommandCenterViewModel::PerformanceRating CommandCenterViewModel::performanceRating(const SystemUsageSnapshot &usage)
{
    const double ratio = usage.memoryTotalGB > 0 ? usage.memoryUsedGB / usage.memoryTotalGB : 0;
    // Tested before the Warning limits, because any value that passes here would pass those as
    // well.
    if (usage.swapUsedGB >= 3.0 || ratio >= 0.90)
        return {QStringLiteral("Critical"), QColor(0xFF, 0x3B, 0x30),
                QStringLiteral("High memory pressure. Run Fix My Speed and close heavy browser tabs.")};
    if (usage.swapUsedGB >= 1.0 || ratio >= 0.75)
        return {QStringLiteral("Warning"), QColor(0xFF, 0x95, 0x00),
                QStringLiteral("Memory load is elevated. Keep one browser and reduce active tabs.")};
    return {QStringLiteral("Healthy"), healthyColor(), QStringLiteral("Machine is stable.")};
}

QString CommandCenterViewModel::resourceReport(const SystemUsageSnapshot &usage,
                                               const QList<ProcessUsageItem> &processes, const QDateTime &now)
{
    QStringList lines{
        QStringLiteral("Quillmere Resource Report"),
        QStringLiteral("Timestamp: ") + now.toUTC().toString(Qt::ISODate),
        QString(),
        QStringLiteral("CPU: %1%").arg(figure(usage.cpuPercent, 1)),
        QStringLiteral("Memory: %1/%2 GB").arg(figure(usage.memoryUsedGB, 1), figure(usage.memoryTotalGB, 1)),
        QStringLiteral("Memory Available: %1 GB").arg(figure(usage.memoryAvailableGB, 1)),
        QStringLiteral("Swap: %1/%2 GB").arg(figure(usage.swapUsedGB, 2), figure(usage.swapTotalGB, 2)),
        QString(),
        QStringLiteral("Process Memory:"),
        QStringLiteral("- LM Studio: %1 MB").arg(usage.lmStudioMemoryMB),
        QStringLiteral("- OpenClaw: %1 MB").arg(usage.openclawMemoryMB),
        QStringLiteral("- Node: %1 MB").arg(usage.nodeMemoryMB),
        QString(),
        QStringLiteral("Heavy Processes:"),
    };
    // The count is capped by the list's size because first() must not be asked for more than there
    // is. All four values go into a single arg() call, so a "%1" inside a command's text is not
    // taken for a placeholder.
    for (const ProcessUsageItem &process : processes.first(std::min<qsizetype>(processes.size(), reportedProcessLimit)))
        lines.append(QStringLiteral("- PID %1 | CPU %2% | RAM %3MB | %4")
                         .arg(QString::number(process.pid), figure(process.cpuPercent, 1),
                              QString::number(process.memoryMB), process.command));
    if (processes.isEmpty())
        lines.append(QStringLiteral("- none"));
    return lines.join(QLatin1Char('\n'));
}

void CommandCenterViewModel::startMonitoring()
{
    if (m_isMonitoring)
        return;
    setIsMonitoring(true);
    addLog(LogLevel::Info, QStringLiteral("Monitoring started"));
    if (m_availableModels.isEmpty())
        refreshOpenRouterModels();
    // Each callback below carries this number. If monitoring is stopped and started while the
    // chain runs, the flag is true again, but the number differs, so the older chain creates no
    // second timer.
    const int generation = ++m_monitoringGeneration;
    // Each step finishes before the next starts; the timer starts only after the last, and only
    // when monitoring was not stopped (or stopped and started again) meanwhile.
    syncModeFromConfig([this, generation] {
        checkGatewayStatus([this, generation] {
            refreshSystemInfo([this, generation] {
                refreshResourceInfo([this, generation] {
                    if (generation != m_monitoringGeneration || !m_isMonitoring)
                        return;
                    m_monitoringTick = 0;
                    m_monitoringTimer = new QTimer(this);
                    m_monitoringTimer->setInterval(m_timing.monitoringInterval);
                    connect(m_monitoringTimer, &QTimer::timeout, this, &CommandCenterViewModel::runMonitoringTick);
                    m_monitoringTimer->start();
                });
            });
        });
    });
}

// A tick still waiting for its answers is not cancelled, and m_tickRunning is left alone: that
// tick clears it when it finishes. Until then a restarted run's tick is deferred, not overlapped.
void CommandCenterViewModel::stopMonitoring()
{
    setIsMonitoring(false);
    ++m_monitoringGeneration;
    // The pointer is null when the start chain has not reached its end, and deleting null does
    // nothing. Leaving null behind is also what tells a finishing tick not to run a follow-up.
    delete std::exchange(m_monitoringTimer, nullptr);
    m_monitoringTick = 0;
    m_tickDue = false;
    addLog(LogLevel::Info, QStringLiteral("Monitoring stopped"));
}

void CommandCenterViewModel::runMonitoringTick()
{
    // Ticks never overlap: one that falls due while the last still waits for its answers runs
    // right after it.
    if (m_tickRunning) {
        // A flag, not a counter: if three ticks fall due during a slow one, a single follow-up
        // runs.
        m_tickDue = true;
        return;
    }
    m_tickRunning = true;
    const int tick = ++m_monitoringTick;
    const int generation = m_monitoringGeneration;
    // Must be reached on every path of the tick, or m_tickRunning would stay set and each later
    // tick would merely be marked due.
    const auto finished = [this] {
        m_tickRunning = false;
        // The due mark is cleared before the follow-up starts, so that run can collect a new one.
        if (std::exchange(m_tickDue, false) && m_monitoringTimer)
            runMonitoringTick();
    };
    refreshResourceInfo([this, tick, generation, finished] {
        // The gateway is checked on ticks 3, 6, 9 and so on. A tick left over from a stopped run
        // skips the check but still calls finished.
        if (generation == m_monitoringGeneration && tick % 3 == 0)
            checkGatewayStatus(finished);
        else
            finished();
    });
}

void CommandCenterViewModel::refreshSystemInfo(std::function<void()> then)
{
    struct Found
    {
        QString openclawVersion;
        QString nodeVersion;
        std::optional<int> port;
        std::optional<QString> configPath;
        std::optional<QString> statePath;
    };
    onWorker(
        [engine = m_engine] {
            return Found{HealthCheck::boundedProbe(*engine, QStringLiteral("openclaw --version 2>&1 | head -1")),
                         HealthCheck::boundedProbe(*engine, QStringLiteral("node --version 2>&1")),
                         CommandCenterConfig::gatewayPort().value, CommandCenterConfig::configPath().value,
                         CommandCenterConfig::statePath().value};
        },
        [this, then = std::move(then)](const Found &found) {
            // Starts from the current values, so a port or path that could not be determined keeps
            // what was shown before. The two versions are always overwritten.
            SystemInfo info = m_systemInfo;
            // Whatever a version command printed is shown, a shell's complaint included.
            info.openclawVersion
                = found.openclawVersion.isEmpty() ? QStringLiteral("Not installed") : found.openclawVersion;
            info.nodeVersion = found.nodeVersion.isEmpty() ? QStringLiteral("Not installed") : found.nodeVersion;
            if (found.port)
                info.gatewayPort = QString::number(*found.port);
            if (found.configPath)
                info.configPath = *found.configPath;
            if (found.statePath)
                info.logPath = *found.statePath + QStringLiteral("/logs/");
            setSystemInfo(info);
            if (then)
                then();
        });
}

// Usage and process list come from the same worker call, and the rating is computed from that
// usage, so the published label, color and advice match the figures. The continuation runs after
// all of them are set.
void CommandCenterViewModel::refreshResourceInfo(std::function<void()> then)
{
    struct Sample
    {
        SystemUsageSnapshot usage;
        QList<ProcessUsageItem> processes;
    };
    onWorker(
        [calls = engineCalls()] {
            return Sample{calls.systemUsage(), calls.topProcesses(heavyProcessLimit)};
        },
        [this, then = std::move(then)](const Sample &sample) {
            setUsageSnapshot(sample.usage);
            setHeavyProcesses(sample.processes);
            const PerformanceRating rating = performanceRating(sample.usage);
            setPerfHealthLabel(rating.label);
            setPerfHealthColor(rating.color);
            setPerfAdvice(rating.advice);
            if (then)
                then();
        });
}

// There is one slot for a pending action: a second request before the answer replaces the first,
// whose action is then never run.
void CommandCenterViewModel::confirmProcessAction(const QString &title, const QString &message,
                                                  std::function<void()> action)
{
    m_pendingProcessAction = std::move(action);
    setProcessActionConfirmation({title, message, QStringLiteral("Continue"), QStringLiteral("Cancel")});
}

void CommandCenterViewModel::answerProcessAction(bool confirmed)
{
    // Taking the action out of the slot first makes a repeated answer harmless, as it finds
    // nothing to run. A refusal discards the action in the same way.
    const std::function<void()> action = std::exchange(m_pendingProcessAction, {});
    // Cleared before the action runs, so a confirmation that the action itself might raise would
    // not be wiped.
    setProcessActionConfirmation({});
    if (confirmed && action)
        action();
}

// The step runs on the worker, the report back on the view model. The new sample is requested
// after success and failure alike, so the process list reflects what the step did.
void CommandCenterViewModel::runTerminatingStep(std::function<StepResult()> step,
                                                std::function<void(const StepResult &)> report)
{
    onWorker(std::move(step), [this, report = std::move(report)](const StepResult &result) {
        report(result);
        refreshResourceInfo({});
    });
}

void CommandCenterViewModel::killProcess(qint64 pid)
{
    // The row on screen when the user asked: its process, not whatever holds the pid later.
    std::optional<ProcessUsageItem> seen;
    // Copied now because a monitoring tick may replace m_heavyProcesses while the question is
    // open. If the pid is not listed, seen stays empty and is passed on like that.
    for (const ProcessUsageItem &row : m_heavyProcesses) {
        if (row.pid == pid) {
            seen = row;
            break;
        }
    }
    confirmProcessAction(
        QStringLiteral("Kill process?"),
        QStringLiteral("This will send TERM to PID %1. Unsaved work in that process may be lost.").arg(pid),
        [this, pid, seen] {
            // Nothing reaches the engine before this point, which runs only on a confirmed answer.
            runTerminatingStep(
                [calls = engineCalls(), pid, seen] { return calls.killProcess(pid, seen); },
                [this](const StepResult &result) {
                    addLog(result.state == InstallState::Ok ? LogLevel::Success : LogLevel::Error, result.message);
                });
        });
}

void CommandCenterViewModel::emergencyCleanup()
{
    confirmProcessAction(
        QStringLiteral("Run emergency cleanup?"),
        QStringLiteral("This will stop Quillmere, LM Studio, and OpenClaw helper processes to recover memory. Active "
                       "local model sessions may close."),
        [this] {
            // The same processes as Fix My Speed, chosen by the engine: this user's LM Studio and
            // gateway processes, never whatever else matches a pattern.
            runTerminatingStep([calls = engineCalls()] { return calls.performanceAutopilot(); },
                               [this](const StepResult &result) {
                                   if (result.state == InstallState::Ok)
                                       addLog(LogLevel::Success,
                                              QStringLiteral("Killed heavy Quillmere/LM Studio processes"));
                                   else
                                       addLog(LogLevel::Error, result.message);
                               });
        });
}

// Makes the same engine call as emergencyCleanup, with a different question. Here the engine's own
// message is logged on success too, where the other logs a fixed line.
void CommandCenterViewModel::fixMySpeed()
{
    confirmProcessAction(
        QStringLiteral("Fix speed?"),
        QStringLiteral("This will stop Quillmere, LM Studio, and OpenClaw helper processes. It will not close browser "
                       "or Discord helper processes."),
        [this] {
            runTerminatingStep([calls = engineCalls()] { return calls.performanceAutopilot(); },
                               [this](const StepResult &result) {
                                   addLog(result.state == InstallState::Ok ? LogLevel::Success : LogLevel::Error,
                                          result.message);
                               });
        });
}

void CommandCenterViewModel::copyResourceReportToClipboard()
{
    // Takes no new sample: the figures are those last published, while the timestamp is the moment
    // of copying.
    copyToClipboard(resourceReport(m_usageSnapshot, m_heavyProcesses, QDateTime::currentDateTimeUtc()),
                    QStringLiteral("Resource report copied to clipboard"));
}
