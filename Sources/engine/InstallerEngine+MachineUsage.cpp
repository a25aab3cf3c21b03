// How busy the machine is, the busiest processes, and stopping processes.
#include "engine/InstallerEngine.h"

#include "engine/GatewayStatusService.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "engine/ProcessControl.h"
#include "engine/SupervisedGateway.h"
#include "engine/SystemResourceMetrics.h"
#include "platform/GatewayServiceManager.h"
#include "platform/Paths.h"
#include "platform/ProcessIdentity.h"

#include <cmath>
#include <thread>

#include <unistd.h>

namespace {

// Binary gigabytes, used for each conversion from bytes in this file.
constexpr double bytesInGiB = 1024.0 * 1024.0 * 1024.0;

// Figures are never below 0, and never not-a-number.
double atLeastZero(double value)
{
    // The explicit test is needed because comparing not-a-number with 0 is false, which would let
    // it through.
    return std::isnan(value) || value < 0 ? 0 : value;
}

} // namespace

// Shared by the memory figures, the worker reset and the autopilot, so they all sort processes
// from the same kind of table.
ProcessTable InstallerEngine::runningProcesses() const
{
#if defined(Q_OS_MACOS)
    // Program paths and arguments may both contain spaces, so each is the last column of a listing
    // of its own. The listings are taken one after another, so a process that starts or ends in
    // between may be missing from some of them.
    return SystemResourceMetrics::processTable(runShell(QStringLiteral("/bin/ps -ww -axo pid=,ppid=,rss=,comm=")).output,
                                               runShell(QStringLiteral("/bin/ps -ww -axo pid=,args=")).output,
                                               runShell(QStringLiteral("/bin/ps -axo pid=,uid=")).output);
#else
    return SystemResourceMetrics::readProcessTable(QStringLiteral("/proc"));
#endif
}

// A figure that cannot be read does not fail the snapshot. On Linux such a field keeps its
// default, and the figures pass through atLeastZero before they are returned.
SystemUsageSnapshot InstallerEngine::getSystemUsage() const
{
    SystemUsageSnapshot snapshot;
#if defined(Q_OS_MACOS)
    const quint64 totalBytes = SystemResourceMetrics::parseMemorySize(runShell(QStringLiteral("sysctl -n hw.memsize")).output);
    snapshot.cpuPercent = SystemResourceMetrics::parseCPUPercent(
        runShell(QStringLiteral("top -l 1 -n 0 | grep -E '^CPU usage' | head -1")).output);
    const auto memory = SystemResourceMetrics::memory(runShell(QStringLiteral("vm_stat")).output, totalBytes);
    const QString swap = runShell(QStringLiteral("sysctl vm.swapusage")).output;
    snapshot.swapUsedGB = SystemResourceMetrics::parseSwapUsage(swap, QStringLiteral("used = "));
    snapshot.swapTotalGB = SystemResourceMetrics::parseSwapUsage(swap, QStringLiteral("total = "));
    snapshot.memoryUsedGB = memory.usedGB;
    snapshot.memoryAvailableGB = memory.availableGB;
#else
    // `/proc/stat` counts time since boot, so one reading says nothing about the present load. Two
    // readings 250 ms apart give the share for that interval, and the calling thread sleeps in
    // between.
    const auto readCPU = [] {
        return SystemResourceMetrics::parseCPUTimes(
            QString::fromLatin1(SystemResourceMetrics::readProcFile(QStringLiteral("/proc/stat"))));
    };
    const auto firstSample = readCPU();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const auto secondSample = readCPU();
    if (firstSample && secondSample)
        snapshot.cpuPercent = SystemResourceMetrics::cpuPercent(*firstSample, *secondSample);
    const auto info = SystemResourceMetrics::parseMemInfo(
        QString::fromLatin1(SystemResourceMetrics::readProcFile(QStringLiteral("/proc/meminfo"))));
    const quint64 totalBytes = info.total.value_or(0);
    if (info.total && info.available) {
        // Capped at the total so that the used figure cannot go below 0. With 16 GiB in total and
        // 6 GiB available, 10 GiB are used. Free swap is capped in the same way below.
        const double available = double(std::min(*info.available, *info.total));
        snapshot.memoryAvailableGB = available / bytesInGiB;
        snapshot.memoryUsedGB = (double(*info.total) - available) / bytesInGiB;
    }
    if (info.swapTotal && info.swapFree) {
        snapshot.swapTotalGB = double(*info.swapTotal) / bytesInGiB;
        snapshot.swapUsedGB = (double(*info.swapTotal) - double(std::min(*info.swapFree, *info.swapTotal))) / bytesInGiB;
    }
#endif
    snapshot.memoryTotalGB = double(totalBytes) / bytesInGiB;
    snapshot.cpuPercent = atLeastZero(snapshot.cpuPercent);
    snapshot.memoryUsedGB = atLeastZero(snapshot.memoryUsedGB);
    snapshot.memoryAvailableGB = atLeastZero(snapshot.memoryAvailableGB);
    snapshot.swapUsedGB = atLeastZero(snapshot.swapUsedGB);
    snapshot.swapTotalGB = atLeastZero(snapshot.swapTotalGB);

    const auto processes = SystemResourceMetrics::processMemory(runningProcesses());
    snapshot.lmStudioMemoryMB = processes.lmStudio;
    snapshot.openclawMemoryMB = processes.gateway;
    snapshot.nodeMemoryMB = processes.node;
    return snapshot;
}

// The limit is widened to 64 bits before 1 is added, so even the largest int does not overflow. A
// limit of 0 or less returns an empty list without starting a shell.
QList<ProcessUsageItem> InstallerEngine::topProcesses(int limit) const
{
    if (limit <= 0)
        return {};
    // The header sorts among the idle processes: one line more, and it is skipped when it comes.
    const ShellResult result = runShell(QStringLiteral("ps -Ao pid,pcpu,rss,comm | sort -k2 -nr | head -n ")
                                        + QString::number(qint64(limit) + 1));
    QList<ProcessUsageItem> rows;
    for (const QString &line : result.output.split(QLatin1Char('\n'))) {
        // With a limit of 5, six lines are requested. If the header is among them, five rows
        // remain; if it is not, this check drops the sixth.
        if (rows.size() == limit)
            break;
        if (auto row = SystemResourceMetrics::processUsageRow(line)) {
            // Kept with the row so that killProcess can later tell this process from another one
            // that was given the same pid.
            row->startTime = platform::ProcessIdentity::startTime(pid_t(row->pid));
            rows.append(std::move(*row));
        }
    }
    return rows;
}

// First makes sure the pid still belongs to the row the user chose, then looks up its owner and
// hands both to ProcessControl::terminate. Its own pid and pids up to 1 skip these lookups and
// reach terminate without an owner.
StepResult InstallerEngine::killProcess(qint64 pid, const std::optional<ProcessUsageItem> &seen) const
{
    const qint64 ownPid = ::getpid();
    std::optional<uint> owner;
    if (pid != ownPid && pid > 1 && seen) {
        // The row may be minutes old: its pid may name another process by now. A process that is
        // gone is left to the signal, which says so.
        if (const std::optional<qint64> started = platform::ProcessIdentity::startTime(pid_t(pid))) {
            // `ps` may cut a long program path at its column width, differently in the listing
            // and here: one reading that begins the other names the same program.
            const QString command = runShell(QStringLiteral("ps -o comm= -p ") + QString::number(pid)).output.simplified();
            const QString chosen = seen->command.simplified();
            // `/opt/tool/ser` and `/opt/tool/server` count as the same program. Empty text has to
            // be ruled out first, because each string starts with the empty one and the test would
            // pass for a process `ps` no longer finds.
            const bool sameProgram = !command.isEmpty() && !chosen.isEmpty()
                && (command.startsWith(chosen) || chosen.startsWith(command));
            // The start time is compared only if the row has one; without it the program name
            // alone decides.
            if ((seen->startTime && *started != *seen->startTime) || !sameProgram)
                return StepResult::fail(QStringLiteral("PID %1 is no longer %2; nothing was signalled.")
                                            .arg(pid)
                                            .arg(seen->command));
        }
    }
    if (pid != ownPid && pid > 1) {
        // A number, not a name: procps prints the id for a user name over eight characters.
        bool read = false;
        // If the process is gone, the output is not a number and the owner stays unset instead of
        // becoming 0, which would mean root.
        const uint uid = runShell(QStringLiteral("ps -o uid= -p ") + QString::number(pid)).output.trimmed().toUInt(&read);
        if (read)
            owner = uid;
    }
    // The process may be the gateway: nothing the screens were told of it before holds afterwards.
    const GatewayStatusService::Change change;
    return ProcessControl::terminate(pid, ownPid, owner, ::getuid(), ProcessControl::systemSignal);
}

// Collects the pids that the supervisor's record or the service manager reports for the gateway.
// An empty set means that none could be found, not that no gateway is running.
QSet<qint64> InstallerEngine::recordedGatewayPids() const
{
    using platform::GatewayServiceManager;
    using platform::GatewayServiceManagerKind;
    const QString home = platform::Paths::home();
    QSet<qint64> pids;
    const GatewayServiceManagerKind kind = GatewayServiceManager::current();
    // Under supervision the record is the only source, and installed service definitions are not
    // consulted.
    if (kind == GatewayServiceManagerKind::Supervised) {
        if (const auto record = SupervisedGateway(home, platform::currentEnvironment()).running())
            pids.insert(record->pid);
        return pids;
    }
    QList<OpenClawRuntimeInstallation> services;
    try {
        services = OpenClawRuntimeInstallation::installedGatewayServices(home);
    } catch (const std::exception &) {
        return pids; // an unreadable definition names no process
    }
    for (const OpenClawRuntimeInstallation &service : services) {
        // The label is what the service manager is asked about, so a definition without one cannot
        // be looked up.
        if (!service.serviceLabel)
            continue;
        if (const std::optional<QString> inspect = GatewayServiceManager::inspectCommand(kind, *service.serviceLabel)) {
            const ShellResult shown = runShell(*inspect + QStringLiteral(" 2>/dev/null"), false, false);
            // Output without a running pid adds nothing, and two services that report the same pid
            // leave one entry.
            if (const std::optional<qint64> pid = GatewayServiceManager::runningPid(shown.output))
                pids.insert(*pid);
        }
    }
    return pids;
}

StepResult InstallerEngine::runPerformanceAutopilot() const
{
    // Read before anything is signalled, while the service manager can still name the running
    // gateway.
    const QSet<qint64> recorded = recordedGatewayPids();
    // The gateway is among what it stops.
    const GatewayStatusService::Change change;
    return ProcessControl::runAutopilot(runningProcesses(), ::getuid(), ::getpid(), ProcessControl::systemSignal,
                                        recorded);
}
