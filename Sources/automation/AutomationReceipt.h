#pragma once

#include "platform/ReferenceDate.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

// The application's own record of one run the user started: a scheduled job's or a board card's
// run now. What came back is stored redacted and cut to 600 characters.
struct AutomationReceipt
{
    enum class Source { cron, kanban };
    enum class Status { running, succeeded, failed, unknown };

    QUuid id;
    Source source = Source::cron;
    QString sourceID; // the job id or the card id
    QString title;
    platform::ReferenceDate startedAt;
    std::optional<platform::ReferenceDate> finishedAt; // none while running
    Status status = Status::running;
    std::optional<QString> agentID;
    std::optional<QString> modelID;
    std::optional<QString> destination;
    std::optional<QString> summary;
    std::optional<QString> error;

    static constexpr int outputLimit = 600; // user-perceived characters, after redaction

    static QString sourceText(Source source); // "Cron Job", "Kanban"
    static std::optional<Source> sourceFromText(const QString &text);
    static QString statusText(Status status); // "Running", "Succeeded", "Failed", "Unknown"
    static std::optional<Status> statusFromText(const QString &text);

    // "4.2s" under a minute, "2m 5s" from a minute on; none while running.
    std::optional<QString> durationLabel() const;

    // Dates as ISO 8601 text in UTC with whole seconds.
    QJsonObject toJson() const;
    // None without "id", "source", "sourceID", "title", "startedAt" or "status", or with a source
    // or status outside the known texts; an optional that is missing, null or mistyped is absent.
    static std::optional<AutomationReceipt> fromJson(const QJsonValue &value);

    // Records how the run with this id ended: finished now, the redacted output (or a fixed text when
    // it is empty) as summary or error. Nothing when no receipt has the id.
    static void finishAutomationReceipt(QList<AutomationReceipt> &receipts, const QUuid &id, Status status,
                                        const QString &output,
                                        platform::ReferenceDate now = platform::ReferenceDate::now());
    // The first receipt of the list from the source (and with the source id, when one is given).
    static std::optional<AutomationReceipt> latestAutomationReceipt(const QList<AutomationReceipt> &receipts,
                                                                    Source source,
                                                                    const std::optional<QString> &sourceID);

    friend bool operator==(const AutomationReceipt &, const AutomationReceipt &) = default;
};
