/*
 * Creates chat and developer sessions, converts them to and from JSON, and derives the digest that
 * stands in for messages not loaded. The accessors answer from `messages` or from `digest`
 * according to `messagesHeld`, so callers need not know which is present. ChatStore's row code
 * stores a session as its head, its digest and one row a message; it reads the head back through
 * fromJson() and then attaches the digest.
 */
#include "chat/ChatSession.h"

#include "platform/RecordCoding.h"

#include <QtCore/QJsonArray>
#include <QtCore/QUuid>

#include <limits>

using platform::RecordCoding;

namespace {
namespace sessionKeys {
constexpr QLatin1String id("id");
constexpr QLatin1String title("title");
constexpr QLatin1String subtitle("subtitle");
constexpr QLatin1String projectID("projectID");
constexpr QLatin1String messages("messages");
constexpr QLatin1String updatedAt("updatedAt");
constexpr QLatin1String runtimeSessionKeyVersion("runtimeSessionKeyVersion");
} // namespace sessionKeys

// Stamped on sessions created here. A session read from storage keeps its stored version, or none.
constexpr int currentRuntimeSessionKeyVersion = 2;
} // namespace

const QString ChatSession::chatIDPrefix = QStringLiteral("quillmere-ui-chat-");
const QString ChatSession::developerIDPrefix = QStringLiteral("quillmere-developer-chat-");
const QString ChatSession::fallbackActiveID = QStringLiteral("quillmere-ui-chat");
const QString ChatSession::greeting =
    QStringLiteral("Hi, I\u2019m OpenClaw inside Quillmere. Ask me anything about your setup.");
const QString ChatSession::developerContinuationPrompt = QStringLiteral(
    "Continue the previous Developer task from the current workspace state. Inspect the files and generated "
    "assets that already exist before changing anything. Preserve completed work, finish only what remains, "
    "and do not repeat successful external API calls or recreate existing paid assets.");

ChatSession ChatSession::fresh(const QString &title)
{
    // `messagesHeld` keeps its default of true, so the accessors read the greeting from `messages`
    // and not from the empty digest.
    return ChatSession{
        .id = chatIDPrefix + RecordCoding::uuidText(QUuid::createUuid()),
        .title = title,
        .subtitle = QStringLiteral("OpenClaw assistant"),
        .projectID = std::nullopt,
        .messages = {ChatMessage::make(QStringLiteral("assistant"), greeting)},
        .updatedAt = platform::ReferenceDate::now(),
        .runtimeSessionKeyVersion = currentRuntimeSessionKeyVersion,
    };
}

ChatSession ChatSession::developerFresh()
{
    // The id prefix is all that marks a developer session, since isDeveloper() looks at nothing
    // else.
    return ChatSession{
        .id = developerIDPrefix + RecordCoding::uuidText(QUuid::createUuid()),
        .title = QStringLiteral("Developer workspace"),
        .subtitle = QStringLiteral("AI Developer"),
        .projectID = std::nullopt,
        .messages = {},
        .updatedAt = platform::ReferenceDate::now(),
        .runtimeSessionKeyVersion = currentRuntimeSessionKeyVersion,
    };
}

// Writes `messages` as it stands, so a session held without its messages would come out with an
// empty array; headJson() serves that case.
QJsonObject ChatSession::toJson() const
{
    QJsonArray encodedMessages;
    // What stands for a message that could not be read is not that message: its row keeps it.
    for (const ChatMessage &message : messages)
        if (!message.unreadable)
            encodedMessages.append(message.toJson());
    QJsonObject object{
        {sessionKeys::id, id},
        {sessionKeys::title, title},
        {sessionKeys::subtitle, subtitle},
        {sessionKeys::messages, encodedMessages},
        {sessionKeys::updatedAt, updatedAt.seconds},
    };
    RecordCoding::insertOptional(object, sessionKeys::projectID, projectID);
    if (runtimeSessionKeyVersion)
        object.insert(sessionKeys::runtimeSessionKeyVersion, *runtimeSessionKeyVersion);
    return object;
}

std::optional<ChatSession> ChatSession::fromJson(const QJsonValue &value, qsizetype *skipped, bool *unchanged)
{
    const QJsonObject object = value.toObject();
    auto id = RecordCoding::string(object, sessionKeys::id);
    auto title = RecordCoding::string(object, sessionKeys::title);
    auto subtitle = RecordCoding::string(object, sessionKeys::subtitle);
    auto updatedAt = RecordCoding::date(object, sessionKeys::updatedAt);
    const QJsonValue messages = object.value(sessionKeys::messages);
    // The array may be empty but must be there, which is why the row code puts an empty one into a
    // head before calling this.
    if (!id || !title || !subtitle || !updatedAt || !messages.isArray())
        return std::nullopt;
    std::optional<int> version;
    // Checked before narrowing, so 2147483648 reads as none instead of becoming some other int.
    if (const auto stored = RecordCoding::integer(object, sessionKeys::runtimeSessionKeyVersion);
        stored && *stored >= std::numeric_limits<int>::min() && *stored <= std::numeric_limits<int>::max())
        version = int(*stored);
    ChatSession session{
        .id = std::move(*id),
        .title = std::move(*title),
        .subtitle = std::move(*subtitle),
        .projectID = RecordCoding::string(object, sessionKeys::projectID),
        .messages = {},
        .updatedAt = *updatedAt,
        .runtimeSessionKeyVersion = version,
    };
    // `skipped` must not be null. It may carry a count from earlier sessions, so only its growth
    // here tells whether this one lost a message.
    const qsizetype skippedBefore = *skipped;
    session.messages = RecordCoding::decodeEach<ChatMessage>(
        messages.toArray(), [unchanged](const QJsonValue &message) { return ChatMessage::fromJson(message, unchanged); },
        skipped);
    if (unchanged && *unchanged) {
        // Five required keys plus each optional one that was read. With a project and a version
        // that is 7, so an eighth, unknown key clears the flag, as does an optional key whose
        // value was refused. A flag already false is never set back to true.
        const qsizetype written = 5 + qsizetype(session.projectID.has_value()) + qsizetype(version.has_value());
        *unchanged = *skipped == skippedBefore && object.size() == written;
    }
    return session;
}

namespace {
bool isExchangeMessage(const ChatMessage &message)
{
    return message.role == QLatin1String("user") || message.role == QLatin1String("assistant");
}
} // namespace

// `count` includes unreadable messages, though neither of the two last ones may be unreadable. For
// the roles user, assistant, system, `last` is the system message and `lastExchange` the
// assistant's; often both are the same message.
ChatSessionDigest ChatSessionDigest::of(const QList<ChatMessage> &messages)
{
    ChatSessionDigest digest;
    digest.count = messages.size();
    for (const ChatMessage &message : messages)
        if (message.pinned)
            digest.pinned.append(message);
    for (auto message = messages.crbegin(); message != messages.crend() && !digest.last; ++message)
        if (!message->unreadable)
            digest.last = *message;
    for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
        if (isExchangeMessage(*message) && !message->unreadable) {
            digest.lastExchange = *message;
            break;
        }
    }
    return digest;
}

namespace {
// What the list shows of a message: its ids and the beginning of its texts. A long message costs
// its own row only, never every start that reads the list.
QJsonObject summaryJson(const ChatMessage &message)
{
    ChatMessage summary = message;
    const auto cut = [](QString &text) {
        // 401 characters become 399 and an ellipsis, 400 in all; a text of exactly 400 is left
        // whole. Cutting a summary again therefore changes nothing.
        if (text.size() > ChatSessionDigest::summaryLength)
            text = text.left(ChatSessionDigest::summaryLength - 1) + QChar(0x2026);
    };
    cut(summary.text);
    if (summary.metadata)
        cut(*summary.metadata);
    return summary.toJson();
}
} // namespace

QJsonObject ChatSessionDigest::toJson() const
{
    QJsonArray pins;
    for (const ChatMessage &message : pinned)
        pins.append(summaryJson(message));
    QJsonObject object{{QLatin1String("count"), double(count)}, {QLatin1String("pinned"), pins}};
    if (last)
        object.insert(QLatin1String("last"), summaryJson(*last));
    if (lastExchange)
        object.insert(QLatin1String("lastExchange"), summaryJson(*lastExchange));
    return object;
}

// A missing count reads as 0, missing pins as an empty list, and a pin that cannot be read is
// passed over. The row code then replaces the count with the stored number of rows.
ChatSessionDigest ChatSessionDigest::fromJson(const QJsonObject &object)
{
    ChatSessionDigest digest;
    digest.count = qsizetype(object.value(QLatin1String("count")).toDouble());
    for (const QJsonValue &pin : object.value(QLatin1String("pinned")).toArray())
        if (std::optional<ChatMessage> message = ChatMessage::fromJson(pin))
            digest.pinned.append(*message);
    digest.last = ChatMessage::fromJson(object.value(QLatin1String("last")));
    digest.lastExchange = ChatMessage::fromJson(object.value(QLatin1String("lastExchange")));
    return digest;
}

// Pins from a stored digest have shortened texts, so whoever needs the full text must load the
// messages first.
QList<ChatMessage> ChatSession::pinnedMessages() const
{
    if (!messagesHeld)
        return digest.pinned;
    QList<ChatMessage> pinned;
    for (const ChatMessage &message : messages)
        if (message.pinned)
            pinned.append(message);
    return pinned;
}

std::optional<ChatMessage> ChatSession::lastMessage() const
{
    if (!messagesHeld)
        return digest.last;
    return messages.isEmpty() ? std::nullopt : std::optional(messages.constLast());
}

std::optional<ChatMessage> ChatSession::lastExchange() const
{
    if (!messagesHeld)
        return digest.lastExchange;
    // Newest first; none when no message is from the user or the assistant.
    for (auto message = messages.crbegin(); message != messages.crend(); ++message)
        if (isExchangeMessage(*message))
            return *message;
    return std::nullopt;
}

// A new head field belongs here, in toJson(), in fromJson() with its key count, and in sameHead()
// of the row code, which otherwise would not notice that only this field changed.
QJsonObject ChatSession::headJson() const
{
    QJsonObject object{
        {sessionKeys::id, id},
        {sessionKeys::title, title},
        {sessionKeys::subtitle, subtitle},
        {sessionKeys::updatedAt, updatedAt.seconds},
    };
    RecordCoding::insertOptional(object, sessionKeys::projectID, projectID);
    if (runtimeSessionKeyVersion)
        object.insert(sessionKeys::runtimeSessionKeyVersion, *runtimeSessionKeyVersion);
    return object;
}
