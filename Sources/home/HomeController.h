#pragma once

#include "core/ApplicationCore.h"
#include "core/ConfirmationRequest.h"
#include "core/PublishedField.h"
#include "engine/InstallerEngine.h"
#include "engine/RuntimeSnapshot.h"
#include "engine/StepResult.h"
#include "engine/SystemUsageSnapshot.h"
#include "models/ModelUsage.h"
#include "models/ModelUsageRecord.h"
#include "models/OpenRouterModel.h"
#include "platform/Preferences.h"
#include "recovery/RecoveryPoint.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <optional>

class ChannelsController;
class ChatController;
class CronController;
class ModelsController;
class SkillsController;
class UpdatesController;

// Home and the control centre: the dashboard's refresh, the machine's usage and its busiest
// processes, the control centre's actions and model picker, the health commands of the Help screen
// and the token usage the dashboard sums. Home reads the model choice and opens the chat through
// their controllers, and loads the channels, skills and jobs of theirs once; what it needs of the
// install screens and the root comes through its dependencies.
class HomeController : public QObject
{
    Q_OBJECT

public:
    // The windows the token usage is summed over.
    enum class UsageWindow { Today, ThreeDays, SevenDays, ThirtyDays };
    Q_ENUM(UsageWindow)
    static QString rawValue(UsageWindow value); // "Today", "3 days", "7 days", "30 days"

    // The window chosen on Home, by its raw value.
    static const platform::PreferenceKey<QString> usageWindowKey;

    using HomeUsageSummary = ModelUsage::UsageSummary;

    // What Home, the control centre and the health commands reach of the features above them.
    struct Dependencies
    {
        // Probes the installed versions on a worker and publishes them: the probe is the install
        // controller's, which sits beside Home and links neither way.
        std::function<void()> refreshVersions;
        // Chooses the full install and starts the guided install on it (the dashboard's shortcut):
        // the install path is the root's.
        std::function<void()> chooseFullInstall;
    };

    HomeController(ApplicationCore &core, ModelsController &models, ChatController &chat, SkillsController &skills,
                   ChannelsController &channels, CronController &cron, UpdatesController &updates,
                   Dependencies dependencies, QObject *parent = nullptr);

    // The core it was given: the Help screen reads the runtime snapshot through it.
    Q_PROPERTY(ApplicationCore *core READ core CONSTANT)
    ApplicationCore *core() const { return &m_core; }
    // The controllers it was given, which the dashboard reads beside it.
    ModelsController *models() const { return &m_models; }
    ChatController *chat() const { return &m_chat; }
    SkillsController *skills() const { return &m_skills; }
    ChannelsController *channels() const { return &m_channels; }
    CronController *cron() const { return &m_cron; }
    UpdatesController *updates() const { return &m_updates; }
    // The objects it was given rather than owns, whose signals a screen following it listens to:
    // a screen that follows another controller leaves its connections to them behind.
    QList<QObject *> neighbours() const;

    // Opens the OpenClaw chat (the dashboard's chat row and shortcut).
    Q_INVOKABLE void openChat();
    Q_INVOKABLE void chooseFullInstall() { m_dependencies.chooseFullInstall(); }
    // Loads the OpenRouter catalogue again, which the control centre's picker offers.
    Q_INVOKABLE void refreshOpenRouterModels();
    // Recomputes the monthly cost, its advice and the estimator's log from the expected volume and
    // the selected OpenRouter model.
    Q_INVOKABLE void refreshUsageCostEstimate();

    // Control centre and machine usage.
    QUILLMERE_FIELD(QString, selectedControlModel, setSelectedControlModel, nullptr) = QStringLiteral("kimi");
    QUILLMERE_FIELD(double, machineCPUPercent, setMachineCPUPercent, nullptr) = 0;
    QUILLMERE_FIELD(double, machineMemoryUsedGB, setMachineMemoryUsedGB, nullptr) = 0;
    QUILLMERE_FIELD(double, machineMemoryAvailableGB, setMachineMemoryAvailableGB, nullptr) = 0;
    QUILLMERE_FIELD(double, machineMemoryTotalGB, setMachineMemoryTotalGB, nullptr) = 0;
    QUILLMERE_FIELD(double, machineSwapUsedGB, setMachineSwapUsedGB, nullptr) = 0;
    QUILLMERE_FIELD(double, machineSwapTotalGB, setMachineSwapTotalGB, nullptr) = 0;
    QUILLMERE_FIELD(int, machineLMStudioMB, setMachineLMStudioMB, nullptr) = 0;
    QUILLMERE_FIELD(int, machineOpenclawMB, setMachineOpenclawMB, nullptr) = 0;
    QUILLMERE_FIELD(int, machineNodeMB, setMachineNodeMB, nullptr) = 0;
    QUILLMERE_FIELD(QList<ProcessUsageItem>, topProcesses, setTopProcesses, nullptr);
    QUILLMERE_FIELD(bool, hasMachineUsageSnapshot, setHasMachineUsageSnapshot, nullptr) = false;
    QUILLMERE_FIELD(bool, isRefreshingHome, setIsRefreshingHome, nullptr) = false;

    // Presented while a process action waits for the user's answer (answerControlCenterConfirmation);
    // empty otherwise.
    QUILLMERE_FIELD(ConfirmationRequest, controlCenterConfirmation, setControlCenterConfirmation, nullptr);
    // A kill, clean-up, doctor repair, restart or dashboard opening is running; a press meanwhile
    // starts nothing.
    QUILLMERE_FIELD(bool, controlCenterActionRunning, setControlCenterActionRunning, nullptr) = false;

    // Health and usage.
    QUILLMERE_FIELD(QString, healthStatus, setHealthStatus, nullptr) = QStringLiteral("Unknown");
    QUILLMERE_FIELD(QString, supportReportPath, setSupportReportPath, nullptr);
    QUILLMERE_FIELD(QString, usageLogs, setUsageLogs, nullptr);
    QUILLMERE_FIELD(double, estimatedMonthlyTokensM, setEstimatedMonthlyTokensM, nullptr) = 2.0;
    QUILLMERE_FIELD(double, estimatedMonthlyCostUSD, setEstimatedMonthlyCostUSD, nullptr) = 0;
    QUILLMERE_FIELD(QString, costAdvice, setCostAdvice, nullptr);
    QUILLMERE_FIELD(bool, tokenMonitoringEnabled, setTokenMonitoringEnabled, nullptr) = true;
    QUILLMERE_FIELD(UsageWindow, selectedHomeUsageWindow, setSelectedHomeUsageWindow,
                    &HomeController::storeHomeUsageWindow) = UsageWindow::Today;
    QUILLMERE_FIELD(QList<ModelUsageRecord>, modelUsageRecords, setModelUsageRecords,
                    &HomeController::persistModelUsageRecords);

public:
    void persistModelUsageRecords();
    // The stored records' restore: the usage records as read, shown without being stored again.
    void restoreModelUsageRecords(const QList<ModelUsageRecord> &records);

    // Reads the gateway's health, the configured model and the machine's usage on a worker and
    // publishes them; also refreshes the OpenRouter list and the runtime snapshot.
    Q_INVOKABLE void refreshControlCenter() { refreshControlCenter({}); }
    // The control centre's Refresh button: the same, and the gateway's full status read again in
    // the background for what only it knows (its service, versions, the configuration audit).
    Q_INVOKABLE void refreshControlCenterOnRequest();
    // The same; `then` runs once this refresh's answer is applied (not when a later one superseded it).
    void refreshControlCenter(std::function<void()> then);
    // The nine machine fields from one sample.
    void publishMachineUsage(const SystemUsageSnapshot &usage);

    // Probes the gateway and reads the configured model on a worker; loads channels, skills and
    // jobs while their status still reads "Not loaded" and asks for a runtime snapshot. A call while
    // one runs is dropped. The refresh of Home's showing (`loadsChannels` false) leaves the channels
    // to their own screen: their inventory probes every channel's connection, seconds of the tool
    // that a start must not spend on a card; the Refresh button loads them, and reads the gateway's
    // full status again in the background for what only it knows (its service, versions, the audit).
    Q_INVOKABLE void refreshHomeDashboard(bool loadsChannels = true);
    // Shows the gauges at once and publishes one machine sample, taken on a worker.
    Q_INVOKABLE void refreshMachineUsageSnapshot();
    // Hides the gauges and zeroes the nine machine fields; a sample still on its way is dropped.
    Q_INVOKABLE void stopHomePerformanceMonitoring();
    // The usage records' sums over the selected window, up to now.
    HomeUsageSummary selectedHomeUsageSummary() const;
    // Puts the summary's share text on the clipboard and says so in usageLogs.
    Q_INVOKABLE void copyHomeUsageSummary();
    // Seven lines: title, window, total, input, output, requests and up to five model names taken
    // from every record (not only those in the window). Pure.
    static QString homeUsageSummaryShareText(const HomeUsageSummary &summary, UsageWindow window,
                                             const QList<ModelUsageRecord> &records);

    // The control centre's actions. Each reports in the core's controlCenterLogs (every line
    // redacted) and ends with a control centre refresh; kill and clean-up ask first.
    Q_INVOKABLE void killHeavyProcess(qint64 pid);
    Q_INVOKABLE void emergencyCleanupAction();
    Q_INVOKABLE void runDoctor();
    Q_INVOKABLE void restartGatewayAction();
    // Starts the gateway and opens its local page on a worker; the outcome is not shown.
    Q_INVOKABLE void openControlCenterDashboard();
    // The user's answer to controlCenterConfirmation: confirmed, the asked action runs.
    Q_INVOKABLE void answerControlCenterConfirmation(bool confirmed);
    // "Apply & Restart Gateway" applies only an id the loaded OpenRouter catalogue offers: the
    // picker starts on a placeholder that names no model.
    bool canApplyControlModel() const;
    Q_INVOKABLE void applyControlModel();

    // What the control centre's actions run on a worker; an empty member uses the engine. Tests
    // script them.
    struct ControlCenterCalls
    {
        std::function<StepResult(qint64 pid)> killProcess;
        std::function<StepResult()> cleanUp;
        std::function<StepResult()> doctorRepair;
        std::function<ShellResult()> restartGateway;
        std::function<StepResult()> openDashboard;
    };
    ControlCenterCalls controlCenterCalls;

    // The gateway's health and the configured model, as both refreshes read them (blocks).
    struct GatewayAndModel
    {
        bool gatewayHealthy = false;
        bool gatewayNotAnswering = false; // the status ran out of its time without an answer
        std::chrono::steady_clock::time_point gatewayAskedAt; // when the status that said so was asked
        QString currentModel;
    };
    // The status is the shared one when it was asked at or after `notBefore`, else a new one;
    // without `notBefore`, any recent one (GatewayStatusService::status).
    static GatewayAndModel readGatewayAndModel(const InstallerEngine &engine,
                                               std::optional<std::chrono::steady_clock::time_point> notBefore);

    // Replaces the core's healthLogs with its start line, then probes the gateway, verifies the
    // setup, samples the machine and captures a runtime snapshot on a worker, one line per step as
    // it answers.
    // A call while a check runs starts nothing.
    Q_INVOKABLE void runHealthCheck();
    // Makes a recovery point, then repairs the gateway on a worker and appends one redacted line.
    // A press while other work runs or a chat answer is pending does nothing.
    Q_INVOKABLE void runQuickRepair();
    // Writes the support report into Downloads on a worker and shows it in the file manager.
    Q_INVOKABLE void exportSupportReport();
    // Versions, mode, model, health and the diagnostics log, on the clipboard, secrets masked.
    Q_INVOKABLE void copyHealthReport();

    // "CPU: 12.3% | RAM: 10.0/16.0 GB | Swap: 0.50/2.00 GB" and a line feed.
    static QString healthCheckMachineLine(const SystemUsageSnapshot &usage);
    // The seven lines copyHealthReport puts on the clipboard, unmasked.
    QString healthReportText() const;

    // What the health commands run on a worker; an empty member uses the engine, the resolver or
    // the file manager. Tests script them.
    struct HealthCommandCalls
    {
        std::function<ShellResult()> gatewayStatus;
        std::function<StepResult()> verifySetup;
        std::function<SystemUsageSnapshot()> systemUsage;
        std::function<RuntimeSnapshot(int connectedChannels)> capture;
        std::function<StepResult()> quickRepair;
        std::function<void(const QString &reportPath)> revealSupportReport;
    };
    HealthCommandCalls healthCommandCalls;

private:
    void storeHomeUsageWindow();

    // Publishes what readGatewayAndModel found, taking an "openrouter/" model into the picker.
    void publishGatewayAndModel(const GatewayAndModel &reading);
    // Runs `action` once the user confirms the question; a press while an action runs asks nothing.
    void confirmControlCenterAction(const QString &title, const QString &message, std::function<void()> action);
    // Runs `work` on a worker while controlCenterActionRunning holds, then `report` with its result
    // and a control centre refresh.
    template <typename Result>
    void runControlCenterStep(std::function<Result()> work, std::function<void(const Result &)> report);
    // One line into the core's controlCenterLogs, redacted.
    void appendControlCenterLine(const QString &line);
    // One line into the core's healthLogs, its secrets masked first: the log is shown, copied and exported.
    void appendHealthLine(const QString &line);
    // Reads a published runtime snapshot's health into healthStatus.
    void followRuntimeSnapshot(const RuntimeSnapshot &snapshot);

    ApplicationCore &m_core;
    ModelsController &m_models;
    ChatController &m_chat;
    SkillsController &m_skills;
    ChannelsController &m_channels;
    CronController &m_cron;
    UpdatesController &m_updates;
    const Dependencies m_dependencies;

    int m_controlCenterRequest = 0;
    // Advanced by each stop: a sample taken before it is dropped.
    int m_machineSampleGeneration = 0;
    std::function<void()> m_pendingControlCenterAction;
    bool m_healthCheckRunning = false;
};
