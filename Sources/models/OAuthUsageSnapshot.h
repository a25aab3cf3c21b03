#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One limit window of the signed-in plan, as OpenClaw reports it.
struct OAuthUsageWindow
{
    QString id; // the label
    QString label;
    qint64 usedPercent = 0; // 0 to 100
    std::optional<QDateTime> resetAt;

    friend bool operator==(const OAuthUsageWindow &, const OAuthUsageWindow &) = default;

    // "resets now", "resets 59m", "resets 2h 1m"; none without a reset time.
    std::optional<QString> resetLabel(const QDateTime &now) const;
    // "5h · resets 2h 1m · 30% left".
    QString detailLabel(const QDateTime &now) const;
};

// The signed-in plan's usage as `openclaw status --usage --json` reports it for one provider.
struct OAuthUsageSnapshot
{
    QString provider;
    QString displayName;
    std::optional<QString> plan;
    QList<OAuthUsageWindow> windows;
    std::optional<QString> error;
    std::optional<QDateTime> updatedAt;

    friend bool operator==(const OAuthUsageSnapshot &, const OAuthUsageSnapshot &) = default;

    // "Usage 30% left", "Usage unavailable" or "Usage".
    QString buttonLabel() const;
    QString tooltipLabel(const QDateTime &now) const;

    // Reads the JSON of the usage report. The provider whose id is `providerHint` is chosen, else
    // the first that names Codex, else the first. None when the report holds no provider list.
    static std::optional<OAuthUsageSnapshot> fromJSON(const QByteArray &json, const QString &providerHint);

    // A percent: a number rounded (halves away from zero) or a text such as "85% "; none for
    // anything else or beyond 64 bits.
    static std::optional<qint64> intFromUsageValue(const QJsonValue &value);
    // A time: epoch milliseconds above 9,999,999,999, epoch seconds below (as a number or a
    // decimal text), else a strict internet date-time text.
    static std::optional<QDateTime> dateFromUsageValue(const QJsonValue &value);
    // One window; none without a label or without any readable share.
    static std::optional<OAuthUsageWindow> usageWindow(const QJsonObject &object);
};
