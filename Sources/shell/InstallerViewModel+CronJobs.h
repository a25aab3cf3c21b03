// Scheduled jobs, included in the class body of InstallerViewModel. Their members live in
// Sources/automation.
public:
    using CronRunHistory = QHash<QString, QList<CronRunInfo>>;
QUILLMERE_FIELD(QList<CronJobInfo>, cronJobs, setCronJobs, nullptr);
// The runs of each job's latest good history load, by job id.
QUILLMERE_FIELD(CronRunHistory, cronRunHistory, setCronRunHistory, nullptr);
QUILLMERE_FIELD(QString, cronJobsStatus, setCronJobsStatus, nullptr) = QStringLiteral("Not loaded");
QUILLMERE_FIELD(bool, cronJobsIsLoading, setCronJobsIsLoading, nullptr) = false;
QUILLMERE_FIELD(QSet<QString>, cronManualRunInFlightJobIDs, setCronManualRunInFlightJobIDs, nullptr);
QUILLMERE_FIELD(bool, automationReadinessIsLoading, setAutomationReadinessIsLoading, nullptr) = false;
QUILLMERE_FIELD(QString, cronJobLogs, setCronJobLogs, nullptr);
// Restored with the other records, without storing; every later assignment stores the list.
QUILLMERE_FIELD(QList<AutomationReceipt>, automationReceipts, setAutomationReceipts,
                &InstallerViewModel::storeAutomationReceipts);
QUILLMERE_FIELD(QString, cronSearchQuery, setCronSearchQuery, nullptr);
QUILLMERE_FIELD(QString, cronListFilter, setCronListFilter, nullptr) = QStringLiteral("All");
QUILLMERE_FIELD(bool, showCronJobCreator, setShowCronJobCreator, nullptr) = false;
QUILLMERE_FIELD(QString, cronEditingJobID, setCronEditingJobID, nullptr);
QUILLMERE_FIELD(QString, cronCreateName, setCronCreateName, nullptr);
QUILLMERE_FIELD(QString, cronCreateAgentID, setCronCreateAgentID, nullptr) = QStringLiteral("main");
QUILLMERE_FIELD(QString, cronCreateScheduleKind, setCronCreateScheduleKind, &InstallerViewModel::applyCronScheduleKind)
    = QStringLiteral("every");
QUILLMERE_FIELD(QString, cronCreateScheduleValue, setCronCreateScheduleValue, nullptr) = QStringLiteral("30m");
QUILLMERE_FIELD(QDateTime, cronCreateAtDate, setCronCreateAtDate, &InstallerViewModel::applyCronAtDate)
    = QDateTime::currentDateTimeUtc().addSecs(3600);
QUILLMERE_FIELD(QString, cronCreateTimeZoneID, setCronCreateTimeZoneID, &InstallerViewModel::applyCronAtDate)
    = QString::fromUtf8(QTimeZone::systemTimeZoneId());
QUILLMERE_FIELD(QString, cronCreateMessage, setCronCreateMessage, nullptr);
QUILLMERE_FIELD(QString, cronCreateDeliveryMode, setCronCreateDeliveryMode, nullptr) = QStringLiteral("last");
QUILLMERE_FIELD(QString, cronCreateDeliveryChannel, setCronCreateDeliveryChannel, nullptr) = QStringLiteral("telegram");
QUILLMERE_FIELD(QString, cronCreateDeliveryAccount, setCronCreateDeliveryAccount, nullptr);
QUILLMERE_FIELD(QString, cronCreateDeliveryTo, setCronCreateDeliveryTo, nullptr);
QUILLMERE_FIELD(bool, cronCreateIsRunning, setCronCreateIsRunning, nullptr) = false;
QUILLMERE_FIELD(QString, cronCreateError, setCronCreateError, nullptr);
QUILLMERE_FIELD(std::optional<CronJobInfo>, cronDeleteCandidate, setCronDeleteCandidate, nullptr);
QUILLMERE_FIELD(QString, cronDeleteConfirmText, setCronDeleteConfirmText, nullptr);
QUILLMERE_FIELD(bool, cronDeleteIsRunning, setCronDeleteIsRunning, nullptr) = false;
QUILLMERE_FIELD(QString, cronDeleteError, setCronDeleteError, nullptr);

public:
    // "yyyy-MM-dd'T'HH:mm:ssXXXXX" of the date in the zone (the system's zone for an unknown id),
    // POSIX English digits: 2026-05-01T09:00:00+02:00, or Z for a zero offset.
    static QString cronAtDateString(const QDateTime &date, const QString &timeZoneID);

    // The inventory: dropped while one runs; the first twelve jobs' histories follow. Silent: no
    // start and end lines in the log (failures are still logged).
    Q_INVOKABLE void refreshCronJobs(bool silent);
    // The last three runs of one job; at most three loads at a time and one per job, the others wait.
    Q_INVOKABLE void refreshCronRunHistory(const QString &jobID, bool silent);
    // Whether the gateway answers as a healthy service; dropped while a check runs.
    Q_INVOKABLE void refreshAutomationReadiness();

    // The job form.
    Q_INVOKABLE void resetCronJobCreator();
    Q_INVOKABLE void prepareCronJobCreator();
    void prepareCronJobEditor(const CronJobInfo &job);
    // Channels that are configured, running or connected, in their order.
    QList<ChannelInfo> activeCronDeliveryChannels() const;
    // The known destinations of a channel (the job form passes its own, the card editor its own).
    QList<CronDeliveryDestination> activeCronDeliveryDestinations(const QString &channel) const;
    QString cronDeliverySummary() const;
    QString cronDeliveryCommandArguments() const;
    // Sends the form as one `cron add` or `cron edit`, never repeated.
    Q_INVOKABLE void createCronJobFromForm();

    // Row actions.
    Q_INVOKABLE void runCronJobNow(const QString &jobID);
    Q_INVOKABLE void setCronJob(const QString &jobID, bool enabled);
    void requestDeleteCronJob(const CronJobInfo &job);
    Q_INVOKABLE void cancelCronDelete();
    Q_INVOKABLE void deletePendingCronJob();

    // Receipts: thin over the stored records.
    void finishAutomationReceipt(const QUuid &id, AutomationReceipt::Status status, const QString &output);
    std::optional<AutomationReceipt> latestAutomationReceipt(AutomationReceipt::Source source,
                                                             const std::optional<QString> &sourceID) const;

private:
    void storeAutomationReceipts();
    // The run histories read before, as stored; a history read in this run already is kept.
    void applyStoredCronRunHistories(const QList<CronRunHistoryRecord> &records);
    // Stores the histories of the listed jobs that are read and not being read again.
    void storeCronRunHistories();
    void applyCronAtDate();
    void applyCronScheduleKind();
    void appendCronLog(const QString &line);
    void startQueuedCronHistories();
    void refreshChoicesForCronForm();
    // The kind the form held before its last assignment: switching to "at" starts an hour ahead.
    QString m_cronPreviousScheduleKind = QStringLiteral("every");
    // History loads: waiting ids in order (with their silent flag) and those running.
    QList<std::pair<QString, bool>> m_cronHistoryQueue;
    QSet<QString> m_cronHistoryRunning;
    // Each job's last run as the inventory gave it when its history was last asked for: an
    // inventory asks again only for a job that has run since.
    QHash<QString, std::optional<QString>> m_cronHistoryReadAtRun;
    // Counts the times the form was opened or closed: a save that answers after that only logs.
    quint64 m_cronFormGeneration = 0;
