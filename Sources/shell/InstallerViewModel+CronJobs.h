// Scheduled jobs, included in the class body of InstallerViewModel. The job lists, the run history
// and the delivery destinations come with the scheduled-jobs feature and its records.
QUILLMERE_FIELD(QString, cronJobsStatus, setCronJobsStatus, nullptr) = QStringLiteral("Not loaded");
QUILLMERE_FIELD(bool, cronJobsIsLoading, setCronJobsIsLoading, nullptr) = false;
QUILLMERE_FIELD(QSet<QString>, cronManualRunInFlightJobIDs, setCronManualRunInFlightJobIDs, nullptr);
QUILLMERE_FIELD(bool, automationReadinessIsLoading, setAutomationReadinessIsLoading, nullptr) = false;
QUILLMERE_FIELD(QString, cronJobLogs, setCronJobLogs, nullptr);
// Loaded without storing; every later assignment stores the list.
QUILLMERE_FIELD(QList<AutomationReceipt>, automationReceipts, setAutomationReceipts,
                &InstallerViewModel::storeAutomationReceipts) = AutomationReceiptStore::load(platform::Preferences::standard());
QUILLMERE_FIELD(QString, cronSearchQuery, setCronSearchQuery, nullptr);
QUILLMERE_FIELD(QString, cronListFilter, setCronListFilter, nullptr) = QStringLiteral("All");
QUILLMERE_FIELD(bool, showCronJobCreator, setShowCronJobCreator, nullptr) = false;
QUILLMERE_FIELD(QString, cronEditingJobID, setCronEditingJobID, nullptr);
QUILLMERE_FIELD(QString, cronCreateName, setCronCreateName, nullptr);
QUILLMERE_FIELD(QString, cronCreateAgentID, setCronCreateAgentID, nullptr) = QStringLiteral("main");
QUILLMERE_FIELD(QString, cronCreateScheduleKind, setCronCreateScheduleKind, nullptr) = QStringLiteral("every");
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
QUILLMERE_FIELD(QString, cronDeleteConfirmText, setCronDeleteConfirmText, nullptr);
QUILLMERE_FIELD(bool, cronDeleteIsRunning, setCronDeleteIsRunning, nullptr) = false;
QUILLMERE_FIELD(QString, cronDeleteError, setCronDeleteError, nullptr);

public:
    // "yyyy-MM-dd'T'HH:mm:ssXXXXX" of the date in the zone (the system's zone for an unknown id),
    // POSIX English digits: 2026-05-01T09:00:00+02:00, or Z for a zero offset.
    static QString cronAtDateString(const QDateTime &date, const QString &timeZoneID);

private:
    void storeAutomationReceipts();
    void applyCronAtDate();
