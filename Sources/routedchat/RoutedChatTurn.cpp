/*
 * Converts the routed conversation to and from JSON and keeps it under one preference key. Saving
 * nests each turn's object in the conversation's array and replaces the stored value. Loading goes
 * the other way in two stages: the outer object must be sound or the whole value is refused, then
 * each turn is decoded alone so that one bad turn costs only itself. Both kinds of loss copy the
 * original bytes aside during load, which therefore has to come before the next save.
 */
#include "routedchat/RoutedChatTurn.h"

#include "platform/RecordCoding.h"
#include "platform/StoredData.h"
#include "routedchat/RoutedChatError.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>

using platform::RecordCoding;

const platform::PreferenceKey<QByteArray> RoutedStoredChat::key{"quillmere.routedChat.beta.v1", {}};

namespace {

// An optional key: absent or null is none; any other type makes the turn unreadable.
template <typename Read>
bool routedTurnOptional(const QJsonObject &object, QLatin1String key, Read read)
{
    // A missing key reads as undefined, so turns stored without an optional field still load; the
    // reader runs only for a value that is present and not null.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    return read(value);
}

} // namespace

QJsonObject RoutedChatTurn::toJson() const
{
    // These four keys are written for every turn, and fromJson refuses a turn that lacks one of
    // them; the optional ones follow.
    QJsonObject object{
        {QStringLiteral("id"), RecordCoding::uuidText(id)},
        {QStringLiteral("prompt"), prompt},
        {QStringLiteral("createdAt"), createdAt.seconds},
        {QStringLiteral("selection"), selection.encoded()},
    };
    RecordCoding::insertOptional(object, QLatin1String("reply"), reply);
    RecordCoding::insertOptional(object, QLatin1String("actualModelID"), actualModelID);
    if (inputTokens)
        object.insert(QStringLiteral("inputTokens"), QJsonValue(*inputTokens));
    if (outputTokens)
        object.insert(QStringLiteral("outputTokens"), QJsonValue(*outputTokens));
    if (modelMatched)
        object.insert(QStringLiteral("modelMatched"), *modelMatched);
    RecordCoding::insertOptional(object, QLatin1String("error"), error);
    return object;
}

std::optional<RoutedChatTurn> RoutedChatTurn::fromJson(const QJsonObject &object)
{
    const std::optional<QUuid> id = RecordCoding::uuid(object, QLatin1String("id"));
    const std::optional<QString> prompt = RecordCoding::string(object, QLatin1String("prompt"));
    const std::optional<platform::ReferenceDate> createdAt = RecordCoding::date(object, QLatin1String("createdAt"));
    const QJsonValue selection = object.value(QLatin1String("selection"));
    if (!id || !prompt || !createdAt || !selection.isObject())
        return std::nullopt;
    RoutedChatTurn turn{.id = *id, .prompt = *prompt, .createdAt = *createdAt};
    // A selection that cannot be decoded throws, and the exception is turned into none here so
    // that it ends this turn only and not the loading of the whole conversation.
    try {
        turn.selection = RoutedSelection::decode(selection.toObject());
    } catch (const RoutedPlatformError &) {
        return std::nullopt;
    }
    // Builds a reader that writes straight into the given field. It holds a reference, so the
    // field must outlive it, as the local turn does.
    const auto text = [](std::optional<QString> &field) {
        return [&field](const QJsonValue &value) {
            if (!value.isString())
                return false;
            field = value.toString();
            return true;
        };
    };
    // The reader ignores the value it is handed and fetches the number again by key, so that
    // RecordCoding decides what counts as an integer; a present value it cannot read makes the
    // turn unreadable.
    const auto count = [&object](std::optional<qint64> &field, QLatin1String key) {
        return routedTurnOptional(object, key, [&](const QJsonValue &) {
            field = RecordCoding::integer(object, key);
            return field.has_value();
        });
    };
    // The chain stops at the first mistyped field. The turn may be half filled by then, but it is
    // dropped below and never returned.
    const bool readable =
        routedTurnOptional(object, QLatin1String("reply"), text(turn.reply))
        && routedTurnOptional(object, QLatin1String("actualModelID"), text(turn.actualModelID))
        && routedTurnOptional(object, QLatin1String("error"), text(turn.error))
        && count(turn.inputTokens, QLatin1String("inputTokens")) && count(turn.outputTokens, QLatin1String("outputTokens"))
        && routedTurnOptional(object, QLatin1String("modelMatched"), [&](const QJsonValue &value) {
               if (!value.isBool())
                   return false;
               turn.modelMatched = value.toBool();
               return true;
           });
    if (!readable)
        return std::nullopt;
    return turn;
}

QJsonObject RoutedStoredChat::toJson() const
{
    QJsonArray stored;
    for (const RoutedChatTurn &turn : turns)
        stored.append(turn.toJson());
    QJsonObject object{{QStringLiteral("sessionID"), sessionID}, {QStringLiteral("turns"), stored}};
    RecordCoding::insertOptional(object, QLatin1String("pendingPrompt"), pendingPrompt);
    return object;
}

std::optional<RoutedStoredChat> RoutedStoredChat::load(platform::Preferences &preferences)
{
    QByteArray bytes;
    const std::optional<QJsonObject> object = platform::StoredData::readObject(preferences, key, &bytes);
    if (!object)
        return std::nullopt; // nothing stored, or kept aside already as not JSON of an object
    // Copies the raw bytes aside before giving up; they are the ones readObject filled in above,
    // not a new encoding of the parsed object.
    const auto refuse = [&] {
        platform::StoredData::keepUnreadable(preferences, QString::fromLatin1(key.name), bytes);
        return std::nullopt;
    };
    const std::optional<QString> sessionID = RecordCoding::string(*object, QLatin1String("sessionID"));
    const QJsonValue turns = object->value(QLatin1String("turns"));
    const QJsonValue pending = object->value(QLatin1String("pendingPrompt"));
    // A pending prompt of the wrong type refuses the whole conversation, unlike a bad turn, which
    // is only left out.
    const bool pendingReadable = pending.isUndefined() || pending.isNull() || pending.isString();
    if (!sessionID || !turns.isArray() || !pendingReadable || !sessionID->startsWith(QLatin1String(sessionPrefix)))
        return refuse();

    qsizetype skipped = 0;
    RoutedStoredChat chat{.sessionID = *sessionID};
    // With three stored turns of which the second has no prompt, the first and third are kept in
    // their order and skipped becomes 1.
    chat.turns = RecordCoding::decodeEach<RoutedChatTurn>(
        turns.toArray(), [](const QJsonValue &value) -> std::optional<RoutedChatTurn> {
            return value.isObject() ? RoutedChatTurn::fromJson(value.toObject()) : std::nullopt;
        },
        &skipped);
    if (pending.isString())
        chat.pendingPrompt = pending.toString();
    // One copy of the whole value is enough however many turns were skipped, and the readable rest
    // is still returned.
    if (skipped > 0)
        platform::StoredData::keepUnreadable(preferences, QString::fromLatin1(key.name), bytes);
    return chat;
}

void RoutedStoredChat::save(platform::Preferences &preferences) const
{
    platform::StoredData::write(preferences, key, toJson());
}

QString RoutedStoredChat::newSessionID()
{
    // Uses the same prefix that load demands, so a conversation saved with this id is accepted
    // again on the next run.
    return QLatin1String(sessionPrefix) + RecordCoding::uuidText(QUuid::createUuid());
}
