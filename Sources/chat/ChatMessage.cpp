/*
 * Builds chat messages, writes them as JSON objects and reads them back. New and stored text both
 * pass through the redactor on the way in, so the writer puts out the text field as it stands. The
 * reader can also report whether writing the message again would give the same object. It works
 * that out by counting keys, so a key added to or dropped from the writer must be matched in the
 * reader's counts.
 */
#include "chat/ChatMessage.h"

#include "engine/SecretRedactor.h"
#include "platform/RecordCoding.h"

using platform::RecordCoding;

namespace {
namespace messageKeys {
constexpr QLatin1String id("id");
constexpr QLatin1String role("role");
constexpr QLatin1String text("text");
constexpr QLatin1String metadata("metadata");
constexpr QLatin1String modelName("modelName");
constexpr QLatin1String imagePath("imagePath");
constexpr QLatin1String createdAt("createdAt");
constexpr QLatin1String pinned("pinned");
} // namespace messageKeys
} // namespace

ChatMessage ChatMessage::make(const QString &role, const QString &text, std::optional<QString> metadata,
                              std::optional<QString> modelName, std::optional<QString> imagePath)
{
    return ChatMessage{
        .id = QUuid::createUuid(),
        .role = role,
        .text = SecretRedactor::redactConfigText(text),
        .metadata = std::move(metadata),
        .modelName = std::move(modelName),
        .imagePath = std::move(imagePath),
        .createdAt = platform::ReferenceDate::now(),
        .pinned = false,
    };
}

ChatMessage ChatMessage::unreadableStandIn(qsizetype position, const QString &entryID)
{
    ChatMessage message = make(QStringLiteral("error"), unreadableText(), std::nullopt, applicationModelName());
    // The same id at every read of its row, so that a view keeps it in its place.
    static const QUuid rows(QStringLiteral("{6F1C3A52-9B0E-4D27-8A41-2E5B7C9D0F13}"));
    message.id = QUuid::createUuidV5(rows, QStringLiteral("%1/%2").arg(position).arg(entryID));
    message.createdAt = {};
    message.unreadable = true;
    message.row = {position, entryID};
    return message;
}

QJsonObject ChatMessage::toJson() const
{
    QJsonObject object{
        {messageKeys::id, RecordCoding::uuidText(id)},
        {messageKeys::role, role},
        {messageKeys::text, text},
        {messageKeys::createdAt, createdAt.seconds},
        {messageKeys::pinned, pinned},
    };
    RecordCoding::insertOptional(object, messageKeys::metadata, metadata);
    RecordCoding::insertOptional(object, messageKeys::modelName, modelName);
    RecordCoding::insertOptional(object, messageKeys::imagePath, imagePath);
    return object;
}

std::optional<ChatMessage> ChatMessage::fromJson(const QJsonValue &value, bool *unchanged)
{
    const QJsonObject object = value.toObject();
    const auto idText = RecordCoding::string(object, messageKeys::id);
    const auto id = idText ? RecordCoding::uuid(*idText) : std::nullopt;
    auto role = RecordCoding::string(object, messageKeys::role);
    auto text = RecordCoding::string(object, messageKeys::text);
    auto createdAt = RecordCoding::date(object, messageKeys::createdAt);
    // Past this check the four required keys are known to be present, which the subtraction of 4
    // below relies on.
    if (!id || !role || !text || !createdAt)
        return std::nullopt;
    const auto pinned = RecordCoding::boolean(object, messageKeys::pinned);
    // The role is moved out, but the text is not: it is compared with the redacted result further
    // down.
    ChatMessage message{
        .id = *id,
        .role = std::move(*role),
        .text = SecretRedactor::redactConfigText(*text),
        .createdAt = *createdAt,
        .pinned = pinned.value_or(false),
    };
    // Most messages hold one optional field or none: once every key is accounted for, the others
    // need no look (a restore reads tens of thousands of messages).
    qsizetype unread = object.size() - 4 - qsizetype(pinned.has_value());
    // With six keys, "pinned" and "modelName" among them, unread starts at 6 - 4 - 1 = 1, drops to
    // 0 at modelName, and the loop stops. An unknown key or a mistyped "pinned" keeps the count
    // higher, which costs only extra lookups.
    for (auto [key, field] : {std::pair{messageKeys::modelName, &message.modelName},
                              std::pair{messageKeys::metadata, &message.metadata},
                              std::pair{messageKeys::imagePath, &message.imagePath}}) {
        if (unread <= 0)
            break;
        const QJsonValue value = object.value(key);
        if (value.isUndefined())
            continue;
        --unread;
        if (value.isString()) // a mistyped one reads as absent
            *field = value.toString();
    }
    // The flag can go from true to false but not back, so one flag can gather the result of many
    // messages. The early return above leaves it untouched.
    if (unchanged && *unchanged) {
        const qsizetype written = 5 + qsizetype(message.metadata.has_value()) + qsizetype(message.modelName.has_value())
            + qsizetype(message.imagePath.has_value());
        *unchanged = pinned && object.size() == written && RecordCoding::isUpperCaseUuidText(*idText)
            && (message.text.isSharedWith(*text) || message.text == *text);
    }
    return message;
}
