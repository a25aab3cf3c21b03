#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One of OpenClaw's scheduled jobs as `cron list --all --json` prints it. Times are kept as the text
// the tool printed; the tool's epoch milliseconds become ISO 8601 UTC text with whole seconds.
struct CronJobInfo
{
    QString id;
    QString name; // the id when the tool gives none
    std::optional<QString> description;
    bool enabled = true;
    QString scheduleLabel; // "Cron: 0 9 * * * · Europe/Paris", "Every 30m", "At …"
    QString scheduleKind = QStringLiteral("schedule");
    QString scheduleValue;
    std::optional<QString> scheduleTimeZone;
    QString payloadLabel;
    QString message;
    std::optional<QString> agentID;
    std::optional<QString> sessionTarget;
    std::optional<QString> nextRun;
    std::optional<QString> lastRun;
    std::optional<QString> deliveryLabel; // none without a delivery object
    QString deliveryMode = QStringLiteral("none");
    std::optional<QString> deliveryChannel;
    std::optional<QString> deliveryAccount;
    std::optional<QString> deliveryTo;

    // Schedule, payload, then agent, session, delivery, next and last run when known, joined by " · ".
    QString detailSummary() const;

    // None when the object has no text "id" or "jobId".
    static std::optional<CronJobInfo> parseCronJob(const QJsonObject &row);
    // The payload's agent, else the job's (first non-blank text of the four spellings, untrimmed);
    // "main" for an agent payload without one.
    static std::optional<QString> cronAgentID(const QJsonObject &row, const QJsonObject &payload);
    // "30m", "1h", "2d", "90s": the largest whole unit of the truncated seconds; "0d" under a second.
    static QString durationLabel(double milliseconds);
};

// The job list the tool printed: the jobs it could read, how many objects it printed, how many it
// says it holds, and whether it says there are more.
struct CronInventory
{
    QList<CronJobInfo> jobs; // active first, then by name (case-insensitive, stable)
    qsizetype objectCount = 0;
    qint64 total = 0;
    bool hasMore = false;

    bool isPartial() const { return hasMore || objectCount < total; }
    // "2 active · 3 jobs"
    QString statusText() const;

    // None when the output holds no JSON object, or the object has no "jobs" array: an error the
    // tool printed with exit 0 is no empty inventory.
    static std::optional<CronInventory> read(const QString &output);
    static void sortForListing(QList<CronJobInfo> &jobs);
};
