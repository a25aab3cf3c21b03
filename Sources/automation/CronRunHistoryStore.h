#pragma once

#include "automation/CronRunInfo.h"
#include "platform/Preferences.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One job's run history as it was last read from OpenClaw, with the job's last run as the
// inventory gave it then (none: it had never run), so that a later start asks OpenClaw again only
// for a job that has run since.
struct CronRunHistoryRecord
{
    QString jobID;
    std::optional<QString> readAtRun;
    QList<CronRunInfo> runs;

    QJsonObject toJson() const;
    // None for a value that is not such a record (no job id, runs that are not a list).
    static std::optional<CronRunHistoryRecord> fromJson(const QJsonValue &value);

    friend bool operator==(const CronRunHistoryRecord &, const CronRunHistoryRecord &) = default;
};

// The run histories in the preferences, a record a job.
class CronRunHistoryStore
{
public:
    CronRunHistoryStore() = delete;

    static const platform::PreferenceKey<QByteArray> historiesKey;

    // The stored histories; a record that cannot be read is left out and the stored bytes are kept
    // aside.
    static QList<CronRunHistoryRecord> load(platform::Preferences &preferences);
    static void save(const QList<CronRunHistoryRecord> &records, platform::Preferences &preferences);
};
