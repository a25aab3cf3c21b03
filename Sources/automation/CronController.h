#pragma once

#include "automation/AutomationReceipt.h"
#include "automation/CronJobInfo.h"
#include "automation/CronRunHistoryStore.h"
#include "automation/CronRunInfo.h"
#include "channels/ChannelInfo.h"
#include "channels/TelegramDestinations.h"
#include "core/PublishedField.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QTimeZone>
#include <QtCore/QUuid>

#include <functional>
#include <optional>
#include <utility>

class AgentsController;
class ApplicationCore;
class ChannelsController;

// The Cron Jobs screen's state and actions: the inventory of scheduled jobs with their recent runs,
// the row actions, the job form, the automation receipts and whether the gateway is ready for
// automation. The form offers the agents and channels their controllers hold; an inventory
// publishes the gateway's health into the core.
class CronController : public QObject
{
    Q_OBJECT

public:
    using CronRunHistory = QHash<QString, QList<CronRunInfo>>;

    CronController(ApplicationCore &core, AgentsController &agents, ChannelsController &channels, QObject *parent = nullptr);

    // What it was given: the job screens show the agents and channels beside the jobs.
    ApplicationCore *core() const { return &m_core; }
    AgentsController *agents() const { return &m_agents; }
    ChannelsController *channels() const { return &m_channels; }
    // The objects a screen that follows the jobs connects to beside them.
    QList<QObject *> neighbours() const;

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
                    &CronController::storeAutomationReceipts);
    QUILLMERE_FIELD(QString, cronSearchQuery, setCronSearchQuery, nullptr);
    QUILLMERE_FIELD(QString, cronListFilter, setCronListFilter, nullptr) = QStringLiteral("All");
    QUILLMERE_FIELD(bool, showCronJobCreator, setShowCronJobCreator, nullptr) = false;
    QUILLMERE_FIELD(QString, cronEditingJobID, setCronEditingJobID, nullptr);
    QUILLMERE_FIELD(QString, cronCreateName, setCronCreateName, nullptr);
    QUILLMERE_FIELD(QString, cronCreateAgentID, setCronCreateAgentID, nullptr) = QStringLiteral("main");
    QUILLMERE_FIELD(QString, cronCreateScheduleKind, setCronCreateScheduleKind, &CronController::applyCronScheduleKind)
        = QStringLiteral("every");
    QUILLMERE_FIELD(QString, cronCreateScheduleValue, setCronCreateScheduleValue, nullptr) = QStringLiteral("30m");
    QUILLMERE_FIELD(QDateTime, cronCreateAtDate, setCronCreateAtDate, &CronController::applyCronAtDate)
        = QDateTime::currentDateTimeUtc().addSecs(3600);
    QUILLMERE_FIELD(QString, cronCreateTimeZoneID, setCronCreateTimeZoneID, &CronController::applyCronAtDate)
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
    // POSIX English digits: 2026-05-01T09:00:00+02:00, or Z for a zero offset. Both job editors
    // (this form and the task board's) write their one-shot time with it.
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

    // The stored records' restore: the receipts as read, shown without being stored again, and the
    // run histories read before, as stored (a history read in this run already is kept).
    void restoreAutomationReceipts(const QList<AutomationReceipt> &receipts);
    void applyStoredCronRunHistories(const QList<CronRunHistoryRecord> &records);

    // Reads, beside each inventory and on its worker, which listed jobs belong to which card: the
    // task board knows its own markers and gives this reader when it is made. Pure and callable from
    // any thread.
    using CardBindingsReader = std::function<QMap<QString, QString>(const QString &listOutput)>;
    void setCardBindingsReader(CardBindingsReader reader) { m_cardBindingsReader = std::move(reader); }

Q_SIGNALS:
    // An inventory was read and its jobs published, before its status: the task board learns of
    // it whether it is complete or partial, with what the bindings reader read of the same output
    // (card id to job id; empty without a reader).
    void cronInventoryListed(const CronInventory &inventory, const QMap<QString, QString> &cardBindings);

private:
    void storeAutomationReceipts();
    // Stores the histories of the listed jobs that are read and not being read again.
    void storeCronRunHistories();
    void applyCronAtDate();
    void applyCronScheduleKind();
    void appendCronLog(const QString &line);
    void startQueuedCronHistories();
    void refreshChoicesForCronForm();

    ApplicationCore &m_core;
    AgentsController &m_agents;
    ChannelsController &m_channels;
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
    // The board's reader of its cards' jobs; none until a board is made.
    CardBindingsReader m_cardBindingsReader;
};
