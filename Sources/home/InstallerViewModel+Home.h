// The Home dashboard's refresh, the on-demand machine sample and the token-usage summary, and the
// basic control centre's actions; included in the class body of InstallerViewModel. The fields
// they write live in the control centre group.

// Presented while a process action waits for the user's answer (answerControlCenterConfirmation);
// empty otherwise.
QUILLMERE_FIELD(ConfirmationRequest, controlCenterConfirmation, setControlCenterConfirmation, nullptr);
// A kill, clean-up, doctor repair, restart or dashboard opening is running; a press meanwhile
// starts nothing.
QUILLMERE_FIELD(bool, controlCenterActionRunning, setControlCenterActionRunning, nullptr) = false;

public:
    using HomeUsageSummary = ModelUsage::UsageSummary;

    // Probes the gateway and reads the configured model on a worker; loads channels, skills and
    // jobs while their status still reads "Not loaded" and asks for a runtime snapshot. A call while
    // one runs is dropped.
    Q_INVOKABLE void refreshHomeDashboard();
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

    // The control centre's actions. Each reports in controlCenterLogs (every line redacted) and
    // ends with a control centre refresh; kill and clean-up ask first.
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

private:
    // Publishes what readGatewayAndModel found, taking an "openrouter/" model into the picker.
    void publishGatewayAndModel(const GatewayAndModel &reading);
    // Runs `action` once the user confirms the question; a press while an action runs asks nothing.
    void confirmControlCenterAction(const QString &title, const QString &message, std::function<void()> action);
    // Runs `work` on a worker while controlCenterActionRunning holds, then `report` with its result
    // and a control centre refresh.
    template <typename Result>
    void runControlCenterStep(std::function<Result()> work, std::function<void(const Result &)> report);
    // One line into controlCenterLogs, redacted.
    void appendControlCenterLine(const QString &line);

    // Advanced by each stop: a sample taken before it is dropped.
    int m_machineSampleGeneration = 0;
    std::function<void()> m_pendingControlCenterAction;
