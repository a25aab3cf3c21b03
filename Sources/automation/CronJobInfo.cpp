/*
 * Turns the JSON printed for scheduled jobs into job records and the sorted list a screen can
 * show. An inventory read takes the first JSON object in the output, parses its array entry by
 * entry, settles the printed total and sorts the result. The helpers answer none for a missing or
 * wrongly typed value, so each field is a chain of fallbacks and an odd row still yields a usable
 * job. Nothing is shared between calls; the labels are plain text built from the parsed values.
 */
#include "automation/CronJobInfo.h"

#include "engine/InstallerEngine.h"

#include <QtCore/QCollator>
#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <algorithm>
#include <cmath>

namespace {

const QString cronJobMiddleDot = QStringLiteral(" \u00B7 ");

// An empty string counts as text here, so it ends a fallback chain; callers that want to pass over
// empty text check for it themselves.
std::optional<QString> cronJobText(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

// Key order is precedence: the first key holding a string wins, even when a later one holds more.
std::optional<QString> cronJobFirstText(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (std::optional<QString> text = cronJobText(object, key))
            return text;
    }
    return std::nullopt;
}

QJsonObject cronJobSubObject(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toObject(); // empty for anything but an object
}

// Each word's tail is lowered as well, so "runOnce daily" becomes "Runonce Daily". Splitting keeps
// empty parts, so repeated spaces survive the join.
QString cronJobCapitalisedWords(const QString &text)
{
    QStringList words = text.split(QLatin1Char(' '));
    for (QString &word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(QLatin1Char(' '));
}

// A run time: the printed text under one of the keys, else the tool's epoch milliseconds (at the
// top level, then under "state") as UTC text with whole seconds, which is what the tool means.
std::optional<QString> cronJobRunTime(const QJsonObject &row, std::initializer_list<const char *> textKeys,
                                      const char *millisecondsKey)
{
    if (std::optional<QString> text = cronJobFirstText(row, textKeys))
        return text;
    // A holder whose number is missing, not finite or out of range is passed over, so a bad
    // top-level value still lets the one under "state" be used.
    for (const QJsonObject &holder : {row, cronJobSubObject(row, "state")}) {
        const QJsonValue value = holder.value(QLatin1String(millisecondsKey));
        if (!value.isDouble() || !std::isfinite(value.toDouble()))
            continue;
        // Floor rounds towards the earlier second, before the epoch too: 1500 becomes 1000 and
        // prints as 1970-01-01T00:00:01Z, while -1500 becomes -2000.
        const double milliseconds = std::floor(value.toDouble() / 1000.0) * 1000.0;
        if (std::abs(milliseconds) > 8.64e15) // beyond what a date holds
            continue;
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(milliseconds), Qt::UTC);
        return time.toString(Qt::ISODate);
    }
    return std::nullopt;
}

// The first of expression, interval and one-shot time that is present decides the label, whatever
// the kind says; the kind's own words are used only when the schedule has none of them.
QString cronJobScheduleLabel(const QJsonObject &schedule, const QString &kind)
{
    if (std::optional<QString> expression = cronJobText(schedule, "expr")) {
        const std::optional<QString> zone = cronJobText(schedule, "tz");
        return QStringLiteral("Cron: ") + *expression + (zone && !zone->isEmpty() ? cronJobMiddleDot + *zone : QString());
    }
    if (schedule.value(QLatin1String("everyMs")).isDouble())
        return QStringLiteral("Every ") + CronJobInfo::durationLabel(schedule.value(QLatin1String("everyMs")).toDouble());
    if (std::optional<QString> at = cronJobText(schedule, "at"))
        return QStringLiteral("At ") + *at;
    return cronJobCapitalisedWords(kind);
}

// Tests the fields in the same order as the label, so both describe the same schedule, but gives
// the bare value without prefix or zone.
QString cronJobScheduleValue(const QJsonObject &row, const QJsonObject &schedule)
{
    if (std::optional<QString> expression = cronJobText(schedule, "expr"))
        return *expression;
    if (schedule.value(QLatin1String("everyMs")).isDouble())
        return CronJobInfo::durationLabel(schedule.value(QLatin1String("everyMs")).toDouble());
    if (std::optional<QString> at = cronJobText(schedule, "at"))
        return *at;
    // When the row's "schedule" is a plain string, the schedule object is empty and every test
    // above misses; the string itself is then the value.
    return cronJobText(row, "schedule").value_or(QString());
}

// Joins the kind to the first non-empty text, as in "agentTurn: Check mail"; with no such text the
// kind stands alone.
QString cronJobPayloadLabel(const QJsonObject &payload)
{
    const QString kind = cronJobText(payload, "kind").value_or(QStringLiteral("payload"));
    for (const char *key : {"message", "text"}) {
        const std::optional<QString> text = cronJobText(payload, key);
        if (text && !text->isEmpty())
            return kind + QStringLiteral(": ") + *text;
    }
    return kind;
}

} // namespace

// Tests units from largest to smallest and takes the first that divides evenly, so nothing is
// rounded away: 5400000 ms is 5400 s, not whole days or hours, and gives "90m". Zero divides by a
// day, hence "0d".
QString CronJobInfo::durationLabel(double milliseconds)
{
    if (!std::isfinite(milliseconds))
        return QStringLiteral("0d");
    // Beyond 64 bits of seconds the tool prints nothing sensible: hold the value at the edge.
    const double truncated = std::trunc(milliseconds / 1000.0);
    // The bounds lie just inside the 64-bit range, because casting a double outside it to an
    // integer is undefined.
    const qint64 seconds = static_cast<qint64>(std::clamp(truncated, -9.2e18, 9.2e18));
    if (seconds % 86400 == 0)
        return QString::number(seconds / 86400) + QLatin1Char('d');
    if (seconds % 3600 == 0)
        return QString::number(seconds / 3600) + QLatin1Char('h');
    if (seconds % 60 == 0)
        return QString::number(seconds / 60) + QLatin1Char('m');
    return QString::number(seconds) + QLatin1Char('s');
}

std::optional<QString> CronJobInfo::cronAgentID(const QJsonObject &row, const QJsonObject &payload)
{
    // All four spellings are tried in the payload before the row is looked at, so a payload's
    // "agent_id" beats a row's "agentID".
    for (const QJsonObject &holder : {payload, row}) {
        for (const char *key : {"agentID", "agentId", "agent", "agent_id"}) {
            const std::optional<QString> text = cronJobText(holder, key);
            if (text && !text->trimmed().isEmpty())
                return text;
        }
    }
    // Matched as a substring in any case, so a kind such as "agentTurn" falls to "main"; other
    // kinds stay without an agent.
    const std::optional<QString> kind = cronJobText(payload, "kind");
    if (kind && kind->toLower().contains(QLatin1String("agent")))
        return QStringLiteral("main");
    return std::nullopt;
}

// Only the id is required. Every other field keeps a default or stays none, so an incomplete row
// is still listed.
std::optional<CronJobInfo> CronJobInfo::parseCronJob(const QJsonObject &row)
{
    const std::optional<QString> id = cronJobFirstText(row, {"id", "jobId"});
    if (!id)
        return std::nullopt;
    const QJsonObject schedule = cronJobSubObject(row, "schedule");
    const QJsonObject payload = cronJobSubObject(row, "payload");
    const QJsonObject delivery = cronJobSubObject(row, "delivery");

    CronJobInfo job;
    job.id = *id;
    job.name = cronJobText(row, "name").value_or(*id);
    job.description = cronJobText(row, "description");
    // Only a JSON false disables a job; a missing value or one of another type, such as the string
    // "false", leaves it enabled.
    const QJsonValue enabled = row.value(QLatin1String("enabled"));
    job.enabled = enabled.isBool() ? enabled.toBool() : true;
    // Set before the label, which falls back to this kind.
    job.scheduleKind = cronJobText(schedule, "kind").value_or(cronJobText(row, "scheduleKind").value_or(QStringLiteral("schedule")));
    job.scheduleLabel = cronJobScheduleLabel(schedule, job.scheduleKind);
    job.scheduleValue = cronJobScheduleValue(row, schedule);
    job.scheduleTimeZone = cronJobText(schedule, "tz");
    if (!job.scheduleTimeZone)
        job.scheduleTimeZone = cronJobText(row, "tz");
    job.payloadLabel = cronJobPayloadLabel(payload);
    job.message = cronJobFirstText(payload, {"message", "text"}).value_or(cronJobText(row, "message").value_or(QString()));
    job.agentID = cronAgentID(row, payload);
    job.sessionTarget = cronJobText(row, "sessionTarget");
    job.nextRun = cronJobRunTime(row, {"nextRunAt", "nextRun"}, "nextRunAtMs");
    job.lastRun = cronJobRunTime(row, {"lastRunAt", "lastRun"}, "lastRunAtMs");
    // Without a delivery object the label stays none and the mode "none". With one that lacks a
    // mode the two defaults differ: channel "telegram" and to "42" give the label "delivery /
    // telegram / 42" and the mode "channel".
    if (!delivery.isEmpty()) {
        const std::optional<QString> mode = cronJobText(delivery, "mode");
        QStringList parts{mode.value_or(QStringLiteral("delivery"))};
        for (const char *key : {"channel", "to"}) {
            if (std::optional<QString> text = cronJobText(delivery, key))
                parts << *text;
        }
        job.deliveryLabel = parts.join(QStringLiteral(" / "));
        job.deliveryMode = mode.value_or(QStringLiteral("channel"));
    }
    job.deliveryChannel = cronJobText(delivery, "channel");
    job.deliveryAccount = cronJobFirstText(delivery, {"account", "accountId"});
    job.deliveryTo = cronJobText(delivery, "to");
    return job;
}

QString CronJobInfo::detailSummary() const
{
    // Schedule and payload always take their place; the table below fixes the order of the rest,
    // and those absent or empty are left out with their prefix.
    QStringList parts{scheduleLabel, payloadLabel};
    const std::pair<const char *, const std::optional<QString> *> optionals[] = {
        {"Agent: ", &agentID}, {"Session: ", &sessionTarget}, {"Delivery: ", &deliveryLabel},
        {"Next: ", &nextRun},  {"Last: ", &lastRun},
    };
    for (const auto &[prefix, value] : optionals) {
        if (*value && !(*value)->isEmpty())
            parts << QLatin1String(prefix) + **value;
    }
    return parts.join(cronJobMiddleDot);
}

// Counts the jobs that were parsed, not the total the tool reports.
QString CronInventory::statusText() const
{
    const auto active = std::count_if(jobs.cbegin(), jobs.cend(), [](const CronJobInfo &job) { return job.enabled; });
    return QString::number(active) + QStringLiteral(" active \u00B7 ") + QString::number(jobs.size()) + QStringLiteral(" jobs");
}

void CronInventory::sortForListing(QList<CronJobInfo> &jobs)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // One collation key per job, of the case-folded name (not every collation backend folds case
    // in its keys): comparing keys is far cheaper than collating names each time.
    struct Entry
    {
        QCollatorSortKey key;
        qsizetype index;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(jobs.size()));
    for (qsizetype index = 0; index < jobs.size(); ++index)
        entries.push_back({collator.sortKey(jobs.at(index).name.toCaseFolded()), index});
    // Enabled jobs come first and the key decides within each group: disabled "alpha", enabled
    // "Gamma" and enabled "beta" list as beta, Gamma, alpha.
    std::stable_sort(entries.begin(), entries.end(), [&jobs](const Entry &left, const Entry &right) {
        const bool leftEnabled = jobs.at(left.index).enabled;
        if (leftEnabled != jobs.at(right.index).enabled)
            return leftEnabled;
        return left.key.compare(right.key) < 0;
    });
    QList<CronJobInfo> sorted;
    sorted.reserve(jobs.size());
    // The comparison reads the jobs by index, so they are moved only once sorting is over; each
    // index occurs once, so no job is moved twice.
    for (const Entry &entry : entries)
        sorted.append(std::move(jobs[entry.index]));
    jobs = std::move(sorted);
}

std::optional<CronInventory> CronInventory::read(const QString &output)
{
    const std::optional<QJsonObject> envelope = InstallerEngine::firstJSONObject(output);
    if (!envelope)
        return std::nullopt;
    const QJsonValue jobs = envelope->value(QLatin1String("jobs"));
    if (!jobs.isArray())
        return std::nullopt;
    CronInventory inventory;
    const QJsonArray list = jobs.toArray();
    // One entry that is not an object leaves the job list empty and the object count at 0; with a
    // printed total of 3 the inventory then counts as partial. An empty array passes.
    const bool allObjects = std::all_of(list.begin(), list.end(), [](const QJsonValue &job) { return job.isObject(); });
    if (allObjects) {
        inventory.objectCount = list.size();
        inventory.jobs.reserve(list.size());
        // A row without an id is dropped from the jobs but stays in the object count, so it does
        // not make the inventory look partial.
        for (const QJsonValue &value : list) {
            if (std::optional<CronJobInfo> job = CronJobInfo::parseCronJob(value.toObject()))
                inventory.jobs.append(std::move(*job));
        }
    }
    // Accepts only a whole, non-negative number in the range where doubles hold integers exactly.
    // Otherwise the object count stands in, and only "hasMore" can then mark the inventory
    // partial.
    const QJsonValue total = envelope->value(QLatin1String("total"));
    const double totalNumber = total.toDouble(-1);
    inventory.total = total.isDouble() && totalNumber >= 0 && totalNumber == std::trunc(totalNumber) && totalNumber < 9e15
                          ? static_cast<qint64>(totalNumber)
                          : inventory.objectCount;
    inventory.hasMore = envelope->value(QLatin1String("hasMore")).toBool(false);
    sortForListing(inventory.jobs);
    return inventory;
}
