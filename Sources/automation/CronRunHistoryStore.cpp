/*
 * Converts each job's run history to and from JSON and keeps the list of them in the preferences
 * under one key. Writing leaves out optional texts that are none, and reading turns a missing key
 * back into none, so a record survives the round trip. Reading is strict about what identifies a
 * job or run and lenient about the rest.
 */
#include "automation/CronRunHistoryStore.h"

#include "platform/StoredData.h"

#include <QtCore/QJsonArray>

using platform::StoredData;

// Loading and saving share this key; under a changed one, histories already stored would no longer
// be found.
const platform::PreferenceKey<QByteArray> CronRunHistoryStore::historiesKey{"quillmere.automation.cronRunHistories.v1", {}};

namespace {

// An empty text is still written, which keeps it distinct from none.
void putText(QJsonObject &object, const char *key, const std::optional<QString> &text)
{
    if (text)
        object.insert(QLatin1String(key), *text);
}

std::optional<QString> text(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// The key names must match those read in runFromJson: an optional one that differs is silently
// lost, a required one makes the run unreadable.
QJsonObject runJson(const CronRunInfo &run)
{
    QJsonObject object{{QStringLiteral("id"), run.id}, {QStringLiteral("status"), run.status}};
    putText(object, "startedAt", run.startedAt);
    putText(object, "duration", run.duration);
    putText(object, "model", run.model);
    putText(object, "destination", run.destination);
    putText(object, "error", run.error);
    return object;
}

// A value that is not an object becomes an empty one here and fails the check for id and status.
std::optional<CronRunInfo> runFromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const std::optional<QString> id = text(object, "id");
    const std::optional<QString> status = text(object, "status");
    if (!id || !status)
        return std::nullopt;
    CronRunInfo run;
    run.id = *id;
    run.status = *status;
    run.startedAt = text(object, "startedAt");
    run.duration = text(object, "duration");
    run.model = text(object, "model");
    run.destination = text(object, "destination");
    run.error = text(object, "error");
    return run;
}

} // namespace

QJsonObject CronRunHistoryRecord::toJson() const
{
    QJsonArray runList;
    for (const CronRunInfo &run : runs)
        runList.append(runJson(run));
    QJsonObject object{{QStringLiteral("jobID"), jobID}, {QStringLiteral("runs"), runList}};
    putText(object, "readAtRun", readAtRun);
    return object;
}

std::optional<CronRunHistoryRecord> CronRunHistoryRecord::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const std::optional<QString> jobID = text(object, "jobID");
    const QJsonValue runs = object.value(QLatin1String("runs"));
    // An empty array is accepted, since a job may have no runs; a missing one is not.
    if (!jobID || jobID->isEmpty() || !runs.isArray())
        return std::nullopt;
    CronRunHistoryRecord record;
    record.jobID = *jobID;
    record.readAtRun = text(object, "readAtRun");
    for (const QJsonValue &run : runs.toArray()) {
        std::optional<CronRunInfo> read = runFromJson(run);
        if (!read) // a history with a run left out would read as complete
            return std::nullopt;
        record.runs.append(std::move(*read));
    }
    return record;
}

// Gives an empty list when no list could be read, so callers need no separate case for it.
QList<CronRunHistoryRecord> CronRunHistoryStore::load(platform::Preferences &preferences)
{
    return StoredData::readList<CronRunHistoryRecord>(preferences, historiesKey, &CronRunHistoryRecord::fromJson)
        .value_or(QList<CronRunHistoryRecord>());
}

void CronRunHistoryStore::save(const QList<CronRunHistoryRecord> &records, platform::Preferences &preferences)
{
    StoredData::writeList(preferences, historiesKey, records);
}
