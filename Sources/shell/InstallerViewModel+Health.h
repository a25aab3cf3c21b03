// Health, usage and the model screens' status, included in the class body of InstallerViewModel.
// The runtime snapshot and the recovery points have group files of their own.
QUILLMERE_FIELD(QString, healthLogs, setHealthLogs, nullptr);
QUILLMERE_FIELD(QString, healthStatus, setHealthStatus, nullptr) = QStringLiteral("Unknown");
QUILLMERE_FIELD(QString, supportReportPath, setSupportReportPath, nullptr);
QUILLMERE_FIELD(QString, usageLogs, setUsageLogs, nullptr);
QUILLMERE_FIELD(double, estimatedMonthlyTokensM, setEstimatedMonthlyTokensM, nullptr) = 2.0;
QUILLMERE_FIELD(double, estimatedMonthlyCostUSD, setEstimatedMonthlyCostUSD, nullptr) = 0;
QUILLMERE_FIELD(QString, costAdvice, setCostAdvice, nullptr);
QUILLMERE_FIELD(bool, tokenMonitoringEnabled, setTokenMonitoringEnabled, nullptr) = true;
QUILLMERE_FIELD(UsageWindow, selectedHomeUsageWindow, setSelectedHomeUsageWindow,
                &InstallerViewModel::storeHomeUsageWindow) = UsageWindow::Today;
QUILLMERE_FIELD(QList<ModelUsageRecord>, modelUsageRecords, setModelUsageRecords,
                &InstallerViewModel::persistModelUsageRecords);
QUILLMERE_FIELD(QString, modelsApplyStatus, setModelsApplyStatus, nullptr);
QUILLMERE_FIELD(bool, modelsApplyInProgress, setModelsApplyInProgress, nullptr) = false;
QUILLMERE_FIELD(LocalModelWorkload, modelsRecommendationFilter, setModelsRecommendationFilter, nullptr)
    = LocalModelWorkload::Automatic;
QUILLMERE_FIELD(bool, modeSwitchInProgress, setModeSwitchInProgress, nullptr) = false;
QUILLMERE_FIELD(QString, modeSwitchStatus, setModeSwitchStatus, nullptr);
// Whether the finished action behind modeSwitchStatus succeeded; publishModeSwitchStatus sets both,
// so the top bar never shows a failure as a success.
QUILLMERE_FIELD(bool, modeSwitchSucceeded, setModeSwitchSucceeded, nullptr) = false;

public:
    void persistModelUsageRecords();
    // Publishes a finished action's status line with its outcome.
    void publishModeSwitchStatus(const QString &status, bool succeeded);

private:
    void storeHomeUsageWindow();
