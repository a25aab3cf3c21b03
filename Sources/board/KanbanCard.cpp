/*
 * Converts a card to and from the JSON object kept in the stored board. Writing emits every field,
 * while reading insists only on the id and title and fills the rest from defaults, so cards stored
 * with fewer keys still load. Some defaults depend on fields decoded earlier, which makes the
 * order of the reading steps matter.
 */
#include "board/KanbanCard.h"

#include "platform/RecordCoding.h"

#include <QtCore/QTimeZone>

using platform::RecordCoding;

namespace {
namespace cardKeys {
// These texts are the stored format. Changing one makes existing cards lose that field to its
// default, or, for the id and title, fail to load at all.
constexpr QLatin1String id("id");
constexpr QLatin1String title("title");
constexpr QLatin1String detail("detail");
constexpr QLatin1String priority("priority");
constexpr QLatin1String agentID("agentID");
constexpr QLatin1String reviewSchedule("reviewSchedule");
constexpr QLatin1String scheduleTimeZoneID("scheduleTimeZoneID");
constexpr QLatin1String scheduleKind("scheduleKind");
constexpr QLatin1String cronEnabled("cronEnabled");
constexpr QLatin1String deliveryMode("deliveryMode");
constexpr QLatin1String deliveryChannel("deliveryChannel");
constexpr QLatin1String deliveryAccount("deliveryAccount");
constexpr QLatin1String deliveryTo("deliveryTo");
constexpr QLatin1String cronJobID("cronJobID");
constexpr QLatin1String createdAt("createdAt");
constexpr QLatin1String updatedAt("updatedAt");
} // namespace cardKeys

} // namespace

QString KanbanCard::deliveryModeForChannel(const QString &channel)
{
    // "none" and "last" are modes as well as channel values, so they pass through unchanged. Any
    // other text, the empty one included, gives "channel".
    if (channel == QLatin1String("none") || channel == QLatin1String("last"))
        return channel;
    return QStringLiteral("channel");
}

QJsonObject KanbanCard::toJson() const
{
    return QJsonObject{
        {cardKeys::id, id},
        {cardKeys::title, title},
        {cardKeys::detail, detail},
        {cardKeys::priority, priority},
        {cardKeys::agentID, agentID},
        {cardKeys::reviewSchedule, reviewSchedule},
        {cardKeys::scheduleTimeZoneID, scheduleTimeZoneID},
        {cardKeys::scheduleKind, scheduleKind},
        {cardKeys::cronEnabled, cronEnabled},
        {cardKeys::deliveryMode, deliveryMode},
        {cardKeys::deliveryChannel, deliveryChannel},
        {cardKeys::deliveryAccount, deliveryAccount},
        {cardKeys::deliveryTo, deliveryTo},
        {cardKeys::cronJobID, cronJobID},
        {cardKeys::createdAt, createdAt.seconds},
        {cardKeys::updatedAt, updatedAt.seconds},
    };
}

std::optional<KanbanCard> KanbanCard::fromJson(const QJsonValue &value)
{
    // A value that is not an object becomes an empty object here, so it fails the id and title
    // check below instead of needing its own test.
    const QJsonObject object = value.toObject();
    auto id = RecordCoding::string(object, cardKeys::id);
    auto title = RecordCoding::string(object, cardKeys::title);
    if (!id || !title)
        return std::nullopt;
    const auto text = [&](QLatin1String key, const QString &fallback) {
        return RecordCoding::string(object, key).value_or(fallback);
    };
    // Starts with the member defaults, which then serve as fallbacks: each card.x passed to text()
    // below still holds its default at that moment. A card without a priority therefore keeps
    // "Normal".
    KanbanCard card;
    card.id = std::move(*id);
    card.title = std::move(*title);
    card.detail = text(cardKeys::detail, card.detail);
    card.priority = text(cardKeys::priority, card.priority);
    card.agentID = text(cardKeys::agentID, card.agentID);
    card.reviewSchedule = text(cardKeys::reviewSchedule, card.reviewSchedule);
    // The member default is empty, so the system's zone is supplied here instead.
    card.scheduleTimeZoneID = text(cardKeys::scheduleTimeZoneID, QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    card.scheduleKind = text(cardKeys::scheduleKind, card.scheduleKind);
    card.cronEnabled = RecordCoding::boolean(object, cardKeys::cronEnabled).value_or(true);
    card.deliveryChannel = text(cardKeys::deliveryChannel, card.deliveryChannel);
    // Needs the channel decoded just above. With no stored mode, a channel of "none" gives "none";
    // with neither stored, the channel is "last" and so is the mode.
    card.deliveryMode = text(cardKeys::deliveryMode, deliveryModeForChannel(card.deliveryChannel));
    card.deliveryAccount = text(cardKeys::deliveryAccount, card.deliveryAccount);
    card.deliveryTo = text(cardKeys::deliveryTo, card.deliveryTo);
    card.cronJobID = text(cardKeys::cronJobID, card.cronJobID);
    card.createdAt = RecordCoding::date(object, cardKeys::createdAt).value_or(platform::ReferenceDate::now());
    // Comes after createdAt, its fallback, so a card without either date gets the same moment for
    // both.
    card.updatedAt = RecordCoding::date(object, cardKeys::updatedAt).value_or(card.createdAt);
    return card;
}
