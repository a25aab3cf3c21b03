/*
 * Turns the printed output about past runs into CronRunInfo values. parseCronRuns finds the run
 * objects, fromObject reads each through cronRunText and cronRunDurationLabel, and statusTint
 * works on the status stored there. Fields are looked up under alternative keys in a fixed order,
 * and one that no key supplies keeps its default or stays none.
 */
#include "automation/CronRunInfo.h"

#include "engine/InstallerEngine.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtCore/QUuid>

#include <cmath>

namespace {

// The first key that holds a string wins. A number or a missing key is passed over, but an empty
// string counts as found and ends the search.
std::optional<QString> cronRunText(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString())
            return value.toString();
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> CronRunInfo::cronRunDurationLabel(const QJsonObject &run)
{
    for (const char *key : {"durationMs", "elapsedMs"}) {
        const QJsonValue value = run.value(QLatin1String(key));
        if (!value.isDouble())
            continue;
        const double milliseconds = value.toDouble();
        if (milliseconds >= 1000)
            return QString::asprintf("%.1fs", milliseconds / 1000.0);
        // Only the lower end needs a bound, as the value is below 1000 here: casting a double
        // outside the range of qint64 is undefined. 850.9 gives "850ms".
        return QString::number(static_cast<qint64>(std::trunc(std::max(milliseconds, -9.2e18)))) + QStringLiteral("ms");
    }
    return std::nullopt;
}

CronRunInfo CronRunInfo::fromObject(const QJsonObject &run)
{
    CronRunInfo info;
    // Without an id the UUID is new on each call, so parsing the same output twice gives runs that
    // do not compare equal.
    info.id = cronRunText(run, {"runId", "id"}).value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    if (std::optional<QString> status = cronRunText(run, {"status", "state"}))
        info.status = *status;
    else if (run.value(QLatin1String("ok")).toBool(false))
        info.status = QStringLiteral("success");
    info.startedAt = cronRunText(run, {"startedAt", "createdAt", "time", "runAtIso"});
    info.duration = cronRunDurationLabel(run);
    info.model = cronRunText(run, {"model"});
    if (!info.model)
        info.model = cronRunText(run.value(QLatin1String("agent")).toObject(), {"model"});
    // A missing or non-object value becomes an empty object, so the lookups below simply find
    // nothing.
    const QJsonObject delivery = run.value(QLatin1String("delivery")).toObject();
    info.destination = cronRunText(delivery, {"to"});
    if (!info.destination)
        info.destination = cronRunText(run, {"destination"});
    if (!info.destination)
        info.destination = cronRunText(delivery.value(QLatin1String("intended")).toObject(), {"to"});
    info.error = cronRunText(run, {"error", "message"});
    return info;
}

QList<CronRunInfo> CronRunInfo::parseCronRuns(const QString &output)
{
    QList<CronRunInfo> runs;
    // The tool's own form: one (pretty-printed) document whose "entries" are the runs.
    if (const std::optional<QJsonObject> document = InstallerEngine::firstJSONObject(output)) {
        const QJsonValue entries = document->value(QLatin1String("entries"));
        // An empty array is an answer too and gives no runs; only a document without the array
        // goes on to the line form.
        if (entries.isArray()) {
            for (const QJsonValue &entry : entries.toArray()) {
                if (entry.isObject())
                    runs.append(fromObject(entry.toObject()));
            }
            return runs;
        }
    }
    static const QRegularExpression lineBreaks(QStringLiteral("\r\n|[\n\r\v\f\u0085\u2028\u2029]"));
    for (const QString &line : output.split(lineBreaks, Qt::SkipEmptyParts)) {
        const QJsonDocument parsed = QJsonDocument::fromJson(line.toUtf8());
        if (parsed.isObject())
            runs.append(fromObject(parsed.object()));
    }
    return runs;
}

QString CronRunInfo::statusTint() const
{
    const QString lowered = status.toLower();
    // "ok" has to be the whole status, since "broken" contains it as well.
    return lowered.contains(QLatin1String("success")) || lowered == QLatin1String("ok") ? QStringLiteral("green")
                                                                                        : QStringLiteral("orange");
}
