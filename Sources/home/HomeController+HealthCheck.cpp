#include "home/HomeController.h"

#include "automation/CronController.h"
#include "channels/ChannelsController.h"
#include "core/ApplicationCore.h"
#include "engine/GatewayStatusService.h"
#include "engine/SecretRedactor.h"
#include "maintenance/MaintenanceError.h"
#include "modelchoice/ModelsController.h"
#include "platform/FileReveal.h"
#include "platform/WorkerCall.h"
#include "recovery/SupportReportSnapshot.h"
#include "updates/UpdatesController.h"

#include <QtCore/QThreadPool>

#include <algorithm>

// The Help screen's health commands. Every probe runs on a worker; the log grows on the main
// thread as each step answers, in the order the user reads it.

namespace {

SupportReportSnapshot::Health supportReportHealth(RuntimeHealth health)
{
    switch (health) {
    case RuntimeHealth::Checking: break;
    case RuntimeHealth::Ready: return SupportReportSnapshot::Health::Ready;
    case RuntimeHealth::Attention: return SupportReportSnapshot::Health::Attention;
    case RuntimeHealth::Blocked: return SupportReportSnapshot::Health::Blocked;
    }
    return SupportReportSnapshot::Health::Checking;
}

SupportReportSnapshot supportReportSnapshot(const RuntimeSnapshot &snapshot)
{
    SupportReportSnapshot report;
    report.openClawVersion = snapshot.openClawVersion;
    report.health = supportReportHealth(snapshot.health);
    report.routeLine = snapshot.routeLine();
    report.freshnessLabel = snapshot.freshnessLabel();
    for (const RuntimeIssue &issue : snapshot.issues)
        report.issues.append({issue.title, issue.detail});
    return report;
}

// What a health check's worker reports, step by step: a log line, then the captured snapshot.
struct HealthCheckStep
{
    QString line;
    std::optional<RuntimeSnapshot> snapshot;
};

} // namespace

void HomeController::appendHealthLine(const QString &line)
{
    m_core.appendHealthLog(SecretRedactor::redactConfigText(line));
}

QString HomeController::healthCheckMachineLine(const SystemUsageSnapshot &usage)
{
    return QString::asprintf("CPU: %.1f%% | RAM: %.1f/%.1f GB | Swap: %.2f/%.2f GB\n", usage.cpuPercent,
                             usage.memoryUsedGB, usage.memoryTotalGB, usage.swapUsedGB, usage.swapTotalGB);
}

void HomeController::runHealthCheck()
{
    if (m_healthCheckRunning)
        return;
    m_healthCheckRunning = true;
    // Lines other features append while the check runs (the chat recovery's) stay after this one.
    m_core.setHealthLogs(QStringLiteral("Running health check...\n"));
    const QList<ChannelInfo> &known = m_channels.channels();
    const int connected = int(std::count_if(known.cbegin(), known.cend(),
                                            [](const ChannelInfo &channel) { return channel.isActive(); }));

    const std::function<void(const HealthCheckStep &)> report =
        WorkerCall::reporter<HealthCheckStep>(this, [this](const HealthCheckStep &step) {
            if (!step.snapshot) {
                appendHealthLine(step.line);
                return;
            }
            m_core.applyRuntimeSnapshot(*step.snapshot);
            appendHealthLine(QStringLiteral("Runtime: ") + ::rawValue(step.snapshot->health)
                             + QLatin1Char('\n'));
            for (const RuntimeIssue &issue : step.snapshot->issues)
                appendHealthLine((issue.severity == RuntimeIssue::Severity::Blocking ? QStringLiteral("BLOCKED")
                                                                                     : QStringLiteral("WARNING"))
                                 + QStringLiteral(": ") + issue.title + QStringLiteral(" - ") + issue.detail
                                 + QLatin1Char('\n'));
        });
    const HealthCommandCalls calls = healthCommandCalls;
    const std::shared_ptr<RuntimeSnapshotResolver> resolver = m_core.runtimeSnapshotResolver;
    // A check asked for now is answered by a status asked from now on, shared with any screen.
    const auto notBefore = GatewayStatusService::Clock::now();
    const QFuture<void> check = WorkerCall::start(*QThreadPool::globalInstance(), [calls, resolver, connected,
                                                                                    report, notBefore] {
        const InstallerEngine engine;
        // The gateway's probe first; the status only when the probe does not say it is ready.
        bool online = false;
        bool notAnswering = false;
        if (calls.gatewayStatus) {
            const ShellResult status = calls.gatewayStatus();
            online = status.exitCode == 0 && InstallerEngine::gatewayAnswers(status.output);
            notAnswering = !online && status.exitCode == InstallerEngine::alarmExitCode;
        } else {
            const GatewayStatusService::Answer answer = GatewayStatusService::status(engine, notBefore);
            online = answer.healthy;
            // A status cut off by its time limit is no answer that the gateway is down.
            notAnswering = !online && answer.timedOut;
        }
        report({QStringLiteral("Gateway: ")
                    + (online         ? QStringLiteral("Online")
                       : notAnswering ? QStringLiteral("Not answering")
                                      : QStringLiteral("Offline"))
                    + QLatin1Char('\n'),
                std::nullopt});

        const StepResult verified = calls.verifySetup ? calls.verifySetup() : engine.verifyOpenClawSetup();
        report({QStringLiteral("Verify: [") + ::rawValue(verified.state) + QStringLiteral("] ") + verified.message
                    + QLatin1Char('\n'),
                std::nullopt});

        report({healthCheckMachineLine(calls.systemUsage ? calls.systemUsage() : engine.getSystemUsage()),
                std::nullopt});

        report({QString(), calls.capture ? calls.capture(connected) : resolver->capture(connected)});
    });
    // Ends after every reported step has been applied; a step that threw ends the check there.
    WorkerCall::whenAnswered(this, check, [this] { m_healthCheckRunning = false; });
}

void HomeController::runQuickRepair()
{
    if (m_core.isRunning() || m_core.chatTurnIsRunning())
        return;
    // Held from the press on, so that no second repair starts while the recovery point is made.
    m_core.setIsRunning(true);
    // The repair goes on whether or not the recovery point could be made; its status says which.
    m_core.recovery()->createRecoveryPoint(QStringLiteral("Before quick repair"), [this](const std::optional<RecoveryPoint> &) {
        m_core.appendHealthLog(QStringLiteral("\nRunning quick repair...\n"));
        const std::function<void()> resetGoals = m_core.goalProcessReset;
        const std::function<StepResult()> repair = healthCommandCalls.quickRepair;
        const QFuture<StepResult> work = WorkerCall::start(*QThreadPool::globalInstance(), [resetGoals, repair] {
            // The goal controller is stopped around the repair so that the next goal action
            // starts one for the gateway as the repair left it.
            if (resetGoals)
                resetGoals();
            const StepResult result = repair ? repair() : InstallerEngine().quickRepairOpenClawGateway();
            if (resetGoals)
                resetGoals();
            return result;
        });
        WorkerCall::whenAnswered(this, work, [this](const StepResult &result) {
            m_core.setIsRunning(false);
            m_core.announceRuntimeChanged();
            appendHealthLine(QStringLiteral("Repair: [") + ::rawValue(result.state) + QStringLiteral("] ")
                             + result.message + QLatin1Char('\n'));
            // The presenter masks what it shows itself and needs the whole message to choose.
            if (result.state == InstallState::Fail)
                m_core.recovery()->presentMaintenanceFailure(result.message);
            m_dependencies.refreshVersions();
        });
    });
}

void HomeController::exportSupportReport()
{
    const SupportReportSnapshot snapshot = supportReportSnapshot(m_core.runtimeSnapshot());
    const QStringList logs{m_core.healthLogs(), m_core.controlCenterLogs(), m_channels.channelSetupLogs(), m_cron.cronJobLogs()};
    const std::shared_ptr<RecoveryService> service = m_core.recoveryService;
    const QString version = m_updates.installerCurrentVersion();
    const QString build = m_updates.installerBuildNumber();
    struct Written
    {
        QString path;
        QString error;
    };
    const QFuture<Written> write = WorkerCall::start(*QThreadPool::globalInstance(), [=]() -> Written {
        try {
            return {service->createSupportReport(snapshot, version, build, logs), QString()};
        } catch (const MaintenanceError &error) {
            return {QString(), error.message()};
        }
    });
    WorkerCall::whenAnswered(this, write, [this](const Written &written) {
        if (written.path.isEmpty()) {
            m_core.recovery()->setRecoveryStatus(QStringLiteral("Support report failed: ") + written.error);
            return;
        }
        setSupportReportPath(written.path);
        m_core.recovery()->setRecoveryStatus(QStringLiteral("Support report saved to Downloads"));
        if (healthCommandCalls.revealSupportReport) {
            healthCommandCalls.revealSupportReport(written.path);
            return;
        }
        const std::shared_ptr<InstallerEngine> revealEngine = m_core.engine;
        QThreadPool::globalInstance()->start([revealEngine, path = written.path] {
            revealEngine->runShell(platform::FileReveal::command(path), false, true);
        });
    });
}

QString HomeController::healthReportText() const
{
    return QStringList{
        QStringLiteral("Quillmere ") + m_updates.installerCurrentVersion() + QStringLiteral(" build ")
            + m_updates.installerBuildNumber(),
        QStringLiteral("OpenClaw ") + m_core.openclawInstalledVersion(),
        QStringLiteral("Mode: ") + ModelsController::rawValue(m_models.inferenceMode()),
        QStringLiteral("Model: ") + m_models.openClawChatModelLabel(),
        QStringLiteral("Health: ") + m_healthStatus,
        QString(),
        m_core.healthLogs().isEmpty() ? QStringLiteral("No diagnostic log yet.") : m_core.healthLogs(),
    }
        .join(QLatin1Char('\n'));
}

void HomeController::copyHealthReport()
{
    // Lines other features appended to the log, and the model label, may quote a key.
    m_core.copyText(SecretRedactor::redactConfigText(healthReportText()));
}
