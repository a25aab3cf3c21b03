/*
 * Turns a recovery point's record into JSON and back, with the same key names and date form in
 * both directions. Reading is all or nothing for the required keys: one that is missing or of the
 * wrong type yields no point at all. The folder and the legacy mark take no part in either
 * direction; whoever reads the store sets them afterwards.
 */
#include "recovery/RecoveryPoint.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimeZone>

QString RecoveryPoint::formatDate(const QDateTime &date)
{
    // Converted first, so that the literal Z is true: 07:06:07 at +02:00 becomes 05:06:07Z.
    // Fractions of a second are dropped.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QByteArray RecoveryPoint::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("createdAt"), formatDate(createdAt)},
        {QStringLiteral("reason"), reason},
        {QStringLiteral("directoryPath"), directoryPath},
        {QStringLiteral("files"), QJsonArray::fromStringList(files)},
    };
    if (statePath)
        object.insert(QStringLiteral("statePath"), *statePath);
    if (configPath)
        object.insert(QStringLiteral("configPath"), *configPath);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<RecoveryPoint> RecoveryPoint::fromJson(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Malformed JSON gives a null document, which fails this test too.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    for (const char *key : {"id", "createdAt", "reason", "directoryPath"})
        if (!object.value(QLatin1String(key)).isString())
            return std::nullopt;
    if (!object.value(QLatin1String("files")).isArray())
        return std::nullopt;

    // A date-time, not a bare date: Qt would read "2026-03-04" as its midnight.
    const QString created = object.value(QLatin1String("createdAt")).toString();
    const QDateTime createdAt = QDateTime::fromString(created, Qt::ISODate);
    if (!createdAt.isValid() || !created.contains(QLatin1Char('T')))
        return std::nullopt;

    RecoveryPoint point;
    point.id = object.value(QLatin1String("id")).toString();
    point.createdAt = createdAt.toUTC();
    point.reason = object.value(QLatin1String("reason")).toString();
    point.directoryPath = object.value(QLatin1String("directoryPath")).toString();
    for (const QJsonValue &file : object.value(QLatin1String("files")).toArray()) {
        if (!file.isString())
            return std::nullopt;
        point.files.append(file.toString());
    }
    // An optional path of the wrong type counts as absent, and restore then falls back to the
    // default location.
    for (auto [key, field] : {std::pair{"statePath", &point.statePath}, std::pair{"configPath", &point.configPath}})
        if (object.value(QLatin1String(key)).isString())
            *field = object.value(QLatin1String(key)).toString();
    return point;
}
