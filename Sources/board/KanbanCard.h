#pragma once

#include "platform/ReferenceDate.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

// One task of the board. The texts "none", "last", "channel", "every", "cron" and "at" are
// compared exactly, case and all.
struct KanbanCard
{
    QString id; // cards made by the editor: "kanban-card-" and a UUID
    QString title;
    QString detail;
    QString priority = QStringLiteral("Normal");
    QString agentID = QStringLiteral("main");
    QString reviewSchedule = QStringLiteral("1d");
    QString scheduleTimeZoneID;
    QString scheduleKind = QStringLiteral("every");
    bool cronEnabled = true;
    QString deliveryMode = QStringLiteral("last");
    QString deliveryChannel = QStringLiteral("last");
    QString deliveryAccount;
    QString deliveryTo;
    QString cronJobID; // empty: no job
    platform::ReferenceDate createdAt;
    platform::ReferenceDate updatedAt;

    // The mode of a card without one, from its channel: "none", "last", else "channel".
    static QString deliveryModeForChannel(const QString &channel);

    QJsonObject toJson() const; // all sixteen keys, always
    // None without a text "id" and "title". Any other key that is absent, null or mistyped takes
    // its default: the delivery mode follows the channel, the time zone is the system's, createdAt
    // the time of reading and updatedAt createdAt.
    static std::optional<KanbanCard> fromJson(const QJsonValue &value);

    friend bool operator==(const KanbanCard &, const KanbanCard &) = default;
};
