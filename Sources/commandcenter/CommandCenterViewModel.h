#pragma once

#include "commandcenter/AsyncCommandRunner.h"
#include "commandcenter/CommandCenterLog.h"
#include "commandcenter/CommandCenterSystemInfo.h"
#include "commandcenter/GatewayActionProgress.h"
#include "commandcenter/HealthCheckItem.h"
#include "engine/InstallerEngine.h"
#include "engine/StepResult.h"
#include "engine/SystemUsageSnapshot.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "core/ConfirmationRequest.h"
#include "core/PublishedField.h"
#include "core/TextClipboard.h"
#include "platform/WorkerCall.h"

#include <QtCore/QDateTime>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QThreadPool;

// The state of the advanced command centre, on the UI thread: the window keeps one for the run
// (CommandCenterHolder), so that its log (the newest 500 entries) and a gateway start still under
// way outlive a visit of the screen. It owns its own engine and streaming runner. Every command,
// engine call, file write and request runs off the UI thread and comes back by queued call;
// nothing of it is stored.
//
// Its owner calls discard() instead of deleting it: whatever is still running (a gateway start, a
// repair) runs to its end, with this object alive until then; no command is killed.
class CommandCenterViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each Control Center screen makes its own")

public:
    // The gateway as last seen; the raw values are the texts shown.
    enum class GatewayStatus { Online, Offline, Error, Unknown, Checking };
    Q_ENUM(GatewayStatus)

    using LogEntry = CommandCenterLogEntry;
    using LogLevel = CommandCenterLogEntry::LogLevel;

    using SystemInfo = CommandCenterSystemInfo;

    // The machine's rating from one sample.
    struct PerformanceRating
    {
        QString label;
        QColor color;
        QString advice;
    };

    // The engine's blocking calls that tests replace (called on workers). An empty member calls the
    // engine's own.
    struct Services
    {
        std::function<SystemUsageSnapshot()> systemUsage;
        std::function<QList<ProcessUsageItem>(int limit)> topProcesses;
        std::function<StepResult(qint64 pid)> killProcess;
        std::function<StepResult()> performanceAutopilot;
        std::function<StepResult()> doctorRepair; // a fresh engine's per run
        std::function<StepResult(const InstallerEngine::Progress &report)> verifiedUpdate;
    };

    // Where OpenRouter's public model list is asked for, and what the request says of its sender.
    struct OpenRouterSource
    {
        QUrl modelsURL = QUrl(QStringLiteral("https://openrouter.ai/api/v1/models"));
        QString referer = QStringLiteral("https://quillmere.app");
        int timeoutMilliseconds = 15000;
    };

    // The pauses of the gateway flows and the monitor's interval, in milliseconds.
    struct Timing
    {
        int settleAfterStart = 3000;
        int restartPause = 2000;
        int monitoringInterval = 8000;
        // A started gateway whose process runs but does not answer yet is asked again this often,
        // up to this long after the start, before the start is reported as not responding.
        int startingPoll = 5000;
        int startingLimit = int(OpenClawRuntimeMaintenance::gatewayHealthDeadlineSeconds * 1000);
    };

    explicit CommandCenterViewModel(QObject *parent = nullptr);
    ~CommandCenterViewModel() override;

    QUILLMERE_FIELD(GatewayStatus, gatewayStatus, setGatewayStatus, nullptr) = GatewayStatus::Unknown;
    Q_PROPERTY(CommandCenterLog *gatewayLogs READ gatewayLogs CONSTANT)
    QUILLMERE_FIELD(bool, isMonitoring, setIsMonitoring, nullptr) = false;
    QUILLMERE_FIELD(bool, autoScroll, setAutoScroll, nullptr) = true;
    QUILLMERE_FIELD(QStringList, availableModels, setAvailableModels, nullptr);
    QUILLMERE_FIELD(SystemInfo, systemInfo, setSystemInfo, nullptr);
    QUILLMERE_FIELD(SystemUsageSnapshot, usageSnapshot, setUsageSnapshot, nullptr);
    QUILLMERE_FIELD(QList<ProcessUsageItem>, heavyProcesses, setHeavyProcesses, nullptr);
    QUILLMERE_FIELD(QString, perfHealthLabel, setPerfHealthLabel, nullptr) = QStringLiteral("Healthy");
    QUILLMERE_FIELD(QColor, perfHealthColor, setPerfHealthColor, nullptr) = healthyColor();
    QUILLMERE_FIELD(QString, perfAdvice, setPerfAdvice, nullptr) = QStringLiteral("Machine is stable");
    QUILLMERE_FIELD(QList<HealthCheckItem>, healthChecks, setHealthChecks, nullptr);
    QUILLMERE_FIELD(QString, healthCheckSummary, setHealthCheckSummary, nullptr) = QStringLiteral("Not checked yet");
    QUILLMERE_FIELD(bool, isHealthCheckRunning, setIsHealthCheckRunning, nullptr) = false;
    // Presented while a process action waits for the user's answer (answerProcessAction); empty
    // otherwise.
    QUILLMERE_FIELD(ConfirmationRequest, processActionConfirmation, setProcessActionConfirmation, nullptr);
    // Where the latest gateway start, restart, stop or install stands, for the line under its button.
    QUILLMERE_FIELD(GatewayActionProgress, gatewayProgress, setGatewayProgress, nullptr);

public:
    static QString rawValue(GatewayStatus status);
    static std::optional<GatewayStatus> gatewayStatusFromRawValue(const QString &raw);

    CommandCenterLog *gatewayLogs() { return &m_log; }
    const CommandCenterLog &log() const { return m_log; }

    // Appends one entry, its message redacted first: command output and engine messages can carry
    // a token.
    void addLog(LogLevel level, const QString &message);

    // Called by the screen that goes away instead of deleting: monitoring stops, and the object
    // deletes itself once nothing it started is still running.
    Q_INVOKABLE void discard();

    // Tests only.
    void setServices(Services services) { m_services = std::move(services); }
    void setClipboard(std::shared_ptr<TextClipboard> clipboard) { m_clipboard = std::move(clipboard); }
    void setOpenRouterSource(OpenRouterSource source) { m_openRouter = std::move(source); }
    void setTiming(Timing timing) { m_timing = timing; }
    // Whether a command, a worker's call or a delayed step of this object is still to answer.
    bool hasWorkRunning() const { return m_runningWork > 0; }
    // The threads this object's engine calls run on.
    static QThreadPool &workers();

    // --- Gateway control
    // Sets checking, runs the status command (25 s) off the UI thread, then sets online, offline or
    // error; `then` runs after the status is set.
    void checkGatewayStatus(std::function<void()> then);
    Q_INVOKABLE void checkGatewayStatus() { checkGatewayStatus({}); }
    Q_INVOKABLE void startGateway();
    Q_INVOKABLE void stopGateway();
    Q_INVOKABLE void restartGateway();
    Q_INVOKABLE void installGatewayService();
    void syncTokenFromConfig(std::function<void()> then);
    Q_INVOKABLE void syncTokenFromConfig() { syncTokenFromConfig({}); }
    Q_INVOKABLE void openDashboard();
    Q_INVOKABLE void viewConfig();
    Q_INVOKABLE void openWorkspace();

    // The level of one line of a gateway start: error when it holds "error" or "Error".
    static LogLevel startOutputLevel(const QString &line);
    // The dashboard's address: the token, percent-encoded, in the fragment, where it reaches neither
    // a server nor a log.
    static QString dashboardAddress(int port, const std::optional<QString> &token);
    // Why a gateway command failed, from its output: the lines that name an error, else all of its
    // lines, redacted, at most a few.
    static QStringList failureReason(const QStringList &output);

    // --- Verified maintenance
    Q_INVOKABLE void runDoctor();
    Q_INVOKABLE void repairOpenClawConnection();
    Q_INVOKABLE void updateOpenClaw();
    void runVerifiedOpenClawMaintenance(const QString &successMessage, bool openDashboardOnSuccess);

    // --- Model list and mode detection
    void syncModeFromConfig(std::function<void()> then);
    Q_INVOKABLE void syncModeFromConfig() { syncModeFromConfig({}); }
    Q_INVOKABLE void refreshOpenRouterModels();
    // The kept identifiers of a model list body ("openrouter/<id>"); none when it is unusable.
    static std::optional<QStringList> openRouterModelIds(const QByteArray &body);

    // --- Monitoring and machine resources
    Q_INVOKABLE void startMonitoring();
    Q_INVOKABLE void stopMonitoring();
    void refreshSystemInfo(std::function<void()> then);
    Q_INVOKABLE void refreshSystemInfo() { refreshSystemInfo({}); }
    void refreshResourceInfo(std::function<void()> then);
    Q_INVOKABLE void refreshResourceInfo() { refreshResourceInfo({}); }
    Q_INVOKABLE void killProcess(qint64 pid);
    Q_INVOKABLE void emergencyCleanup();
    Q_INVOKABLE void fixMySpeed();
    Q_INVOKABLE void copyResourceReportToClipboard();
    // The user's answer to processActionConfirmation: "Continue" runs the action, anything else
    // runs and logs nothing.
    Q_INVOKABLE void answerProcessAction(bool confirmed);
    int monitoringTick() const { return m_monitoringTick; }
    bool hasMonitoringTimer() const { return m_monitoringTimer != nullptr; }

    static PerformanceRating performanceRating(const SystemUsageSnapshot &usage);
    static QString resourceReport(const SystemUsageSnapshot &usage, const QList<ProcessUsageItem> &processes,
                                  const QDateTime &now);
    static QColor healthyColor();

    // --- Health check
    Q_INVOKABLE void runHealthCheck();

    // --- Diagnostic report and copies
    QString diagnosticReport() const;
    Q_INVOKABLE void exportDiagnosticReport();
    Q_INVOKABLE void copyDiagnosticReport();
    Q_INVOKABLE void copyLastErrorToClipboard();
    Q_INVOKABLE void copyLogsToClipboard();
    // <data folder>/Diagnostics/quillmere-control-center-report.txt
    static QString diagnosticReportPath();

private:
    // Runs `work` on a worker and `answer` with its result here; this object stays alive until the
    // answer has run.
    template <typename Work, typename Answer>
    void onWorker(Work &&work, Answer &&answer);
    // Runs `step` here after `milliseconds`, holding this object alive until then.
    void after(int milliseconds, std::function<void()> step);
    // Runs a command through the streaming runner; each line and the exit code reach the handlers
    // here, in order.
    void runStreaming(const QString &command, std::function<void(const QString &line)> onLine,
                      std::function<void(int exitCode)> onEnd);
    void beginWork() { ++m_runningWork; }
    void endWork();
    void logSelectionRefusal(const QString &refusal);
    void copyToClipboard(const QString &text, const QString &confirmation);
    void confirmProcessAction(const QString &title, const QString &message, std::function<void()> action);
    void runTerminatingStep(std::function<StepResult()> step, std::function<void(const StepResult &)> report);
    void runMonitoringTick();
    // What follows the end of a gateway start or restart, up to its report.
    // `action` is the gateway action (start, stop, restart, install) it follows, counted in
    // m_gatewayAction: a later one ends the follow-up without a report.
    void followUpStart(int exitCode, bool restart, int action);
    // The status checks after a start or restart, until the gateway answers, stops starting or the
    // limit passes; then the report.
    void awaitStartOutcome(int exitCode, bool restart, int action, QDeadlineTimer limit, bool waitingSaid);
    // Reports the end of a gateway start or restart once the status is known.
    void reportStartOutcome(int exitCode, bool restart);
    // Installs the gateway service; `forStart` when a start that found no gateway asked for it, whose
    // progress it then goes on.
    void runInstall(bool forStart);
    // After an install that succeeded: the status checks until the gateway the service manager
    // started answers, stops starting or the limit passes; then what is true of it is said.
    void awaitInstallOutcome(const QString &shownAs, int action, QDeadlineTimer limit);
    // The start's and the restart's commands, once no gateway that answers stands in their way.
    void runStart(int action);
    void runRestart(int action);
    // Logs and shows the first step of a gateway action under its buttons, and counts it the latest.
    int beginGatewayAction(const QString &kind, const QString &firstStep);
    // Sets the progress of the gateway action counted `action` while it is still the latest.
    void reportGatewayProgress(int action, const GatewayActionProgress &progress);
    // The engine's calls as workers make them: a copy of the services and a share of the engine,
    // so that a worker never reaches into this object.
    struct EngineCalls
    {
        Services services;
        std::shared_ptr<InstallerEngine> engine;

        SystemUsageSnapshot systemUsage() const;
        QList<ProcessUsageItem> topProcesses(int limit) const;
        StepResult killProcess(qint64 pid, const std::optional<ProcessUsageItem> &seen) const;
        StepResult performanceAutopilot() const;
        StepResult doctorRepair() const;
        StepResult verifiedUpdate(const InstallerEngine::Progress &report) const;
    };
    EngineCalls engineCalls() const { return {m_services, m_engine}; }
    // Hands `step` to this object's thread from any thread; dropped once this object is gone.
    std::function<void(std::function<void()>)> poster() const;
    void runReportCopy();

    // What a reading thread posts through: the receiver, cleared (under the lock) when this object
    // goes, so that a late line from a command that outlives it is dropped instead of delivered to
    // freed memory.
    struct Mailbox
    {
        QMutex lock;
        QObject *receiver = nullptr;
    };
    std::shared_ptr<Mailbox> m_mailbox = std::make_shared<Mailbox>();
    std::shared_ptr<InstallerEngine> m_engine = std::make_shared<InstallerEngine>();
    AsyncCommandRunner m_commandRunner;
    CommandCenterLog m_log;
    Services m_services;
    std::shared_ptr<TextClipboard> m_clipboard;
    OpenRouterSource m_openRouter;
    Timing m_timing;
    // The last status check found the gateway's process running without an answer yet.
    bool m_gatewayStarting = false;
    // The last status check could not rule out a gateway process: one runs, or the status ran out
    // of its time. Such a gateway is never reinstalled by a start, which would stop it.
    bool m_gatewayMayRun = false;
    // The output lines of the latest start (or a restart's start), for its reason should it fail.
    QStringList m_startOutput;
    // Counts the gateway actions begun, the latest last.
    int m_gatewayAction = 0;
    QNetworkAccessManager *m_network = nullptr;

    QTimer *m_monitoringTimer = nullptr;
    int m_monitoringTick = 0;
    int m_monitoringGeneration = 0;
    bool m_tickRunning = false;
    bool m_tickDue = false;

    std::function<void()> m_pendingProcessAction;
    std::vector<std::function<void()>> m_afterHealthCheck;

    int m_runningWork = 0;
    bool m_discarded = false;
};

template <typename Work, typename Answer>
inline void CommandCenterViewModel::onWorker(Work &&work, Answer &&answer)
{
    beginWork();
    WorkerCall::whenAnswered(this, WorkerCall::start(workers(), std::forward<Work>(work)),
                             [this, answer = std::forward<Answer>(answer)](const auto &result) mutable {
                                 answer(result);
                                 endWork();
                             });
}
