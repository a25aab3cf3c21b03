#pragma once

#include "platform/Environment.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// A chat a scheduled job can deliver to, known on this Mac.
struct CronDeliveryDestination
{
    QString id; // "telegram:" + chat id
    QString channel; // OpenClaw channel id
    QString destination; // what `--target` takes
    QString label;
    std::optional<QString> detail;

    // The label, then " · " and the detail when there is one.
    QString displayLabel() const;
    friend bool operator==(const CronDeliveryDestination &, const CronDeliveryDestination &) = default;
};

// The Telegram chats OpenClaw's state folder knows: those that wrote to the bot (the main agent's
// received-messages log) and those approved by pairing. Only reads files; any thread.
namespace TelegramDestinations {

// One per chat id, in no order. Empty without a single selected profile.
QList<CronDeliveryDestination> knownTelegramDestinations();
QList<CronDeliveryDestination> knownTelegramDestinations(const QString &stateDirectory);
// The known destinations, one per id (a later one wins), sorted by label.
QList<CronDeliveryDestination> knownCronDeliveryDestinations();
QList<CronDeliveryDestination> knownCronDeliveryDestinations(const QList<CronDeliveryDestination> &found);

// A chat id from a JSON value: trimmed text, or an integral number in decimal.
std::optional<QString> telegramIDString(const QJsonValue &value);
QString telegramChatLabel(const QJsonObject &chat);
// "5 min. ago", "in 2 hr.": US English, short units. None for a missing or non-positive time.
std::optional<QString> relativeMillis(std::optional<double> millisecondsSince1970);
std::optional<QString> relativeMillis(std::optional<double> millisecondsSince1970, qint64 nowMilliseconds);

} // namespace TelegramDestinations
