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

std::optional<ChatMessage> ChatMessage::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    auto id = RecordCoding::uuid(object, messageKeys::id);
    auto role = RecordCoding::string(object, messageKeys::role);
    auto text = RecordCoding::string(object, messageKeys::text);
    auto createdAt = RecordCoding::date(object, messageKeys::createdAt);
    if (!id || !role || !text || !createdAt)
        return std::nullopt;
    return ChatMessage{
        .id = *id,
        .role = std::move(*role),
        .text = SecretRedactor::redactConfigText(*text),
        .metadata = RecordCoding::string(object, messageKeys::metadata),
        .modelName = RecordCoding::string(object, messageKeys::modelName),
        .imagePath = RecordCoding::string(object, messageKeys::imagePath),
        .createdAt = *createdAt,
        .pinned = RecordCoding::boolean(object, messageKeys::pinned).value_or(false),
    };
}
