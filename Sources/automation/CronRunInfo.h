#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One past run of a scheduled job, from what `cron runs` printed.
struct CronRunInfo
{
    QString id; // the tool's run id, else a fresh upper-case UUID
    QString status = QStringLiteral("run");
    std::optional<QString> startedAt;
    std::optional<QString> duration; // "850ms", "12.4s"
    std::optional<QString> model;
    std::optional<QString> destination;
    std::optional<QString> error;

    // "green" for a status that reads as success ("ok", "…success…"), "orange" otherwise.
    QString statusTint() const;

    // The runs in printed order. The tool prints one document {"entries": […], …}; older forms
    // print one object per line, and lines that are not objects are skipped.
    static QList<CronRunInfo> parseCronRuns(const QString &output);
    static CronRunInfo fromObject(const QJsonObject &run);
    // "%.1fs" from a second on, whole milliseconds below; none without "durationMs"/"elapsedMs".
    static std::optional<QString> cronRunDurationLabel(const QJsonObject &run);

    friend bool operator==(const CronRunInfo &, const CronRunInfo &) = default;
};
