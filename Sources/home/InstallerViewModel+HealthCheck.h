// The Help screen's health commands: the health check that writes healthLogs, the quick repair of
// the gateway, the support report saved to Downloads and the health report copied; included in the
// class body of InstallerViewModel. The fields they write live in the health group.

public:
    // Replaces healthLogs with its start line, then probes the gateway, verifies the setup, samples
    // the machine and captures a runtime snapshot on a worker, one line per step as it answers.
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
    // One line into healthLogs, its secrets masked first: the log is shown, copied and exported.
    void appendHealthLine(const QString &line);

    bool m_healthCheckRunning = false;
