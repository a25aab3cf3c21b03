#include "chat/ChatStore.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QUuid>

// The conversations where the history is in a database: a discussion a row without its messages,
// with a digest of them (their count, the pinned ones, the last ones) written in the same
// transaction, and a message a row. A start reads the discussions alone; a discussion's messages
// are read when it is shown or needed.

using platform::Preferences;

namespace {

QString sessionsName()
{
    return QString::fromLatin1(ChatStore::sessionsKey.name);
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool sameHead(const ChatSession &a, const ChatSession &b)
{
    return a.id == b.id && a.title == b.title && a.subtitle == b.subtitle && a.projectID == b.projectID
        && a.updatedAt == b.updatedAt && a.runtimeSessionKeyVersion == b.runtimeSessionKeyVersion;
}

// A message's row: the one it was read from, else (a message added since) the row of its id.
platform::RecordEntry entryOf(const ChatMessage &message)
{
    const QJsonObject object = message.toJson();
    const bool read = message.row.position >= 0;
    return {message.row.position, read ? message.row.entryID : object.value(QLatin1String("id")).toString(),
            compact(object)};
}

QString rowKeyOf(const ChatMessage &message)
{
    return message.row.position >= 0 ? QString::number(message.row.position)
                                     : QLatin1Char('#') + message.id.toString(QUuid::WithoutBraces);
}

ChatMessage messageIn(const platform::RecordEntry &entry)
{
    // A message that cannot be read keeps its row and its place, shown as one line.
    std::optional<ChatMessage> message = ChatMessage::fromJson(QJsonDocument::fromJson(entry.value).object());
    if (!message)
        return ChatMessage::unreadableStandIn(entry.position, entry.id);
    message->row = {entry.position, entry.id};
    return std::move(*message);
}

QList<ChatMessage> decodedMessages(const QList<platform::RecordEntry> &entries)
{
    QList<ChatMessage> messages;
    messages.reserve(entries.size());
    for (const platform::RecordEntry &entry : entries)
        messages.append(messageIn(entry));
    return messages;
}

// What changed between the messages last written (`then`) and now, each addressed by its row.
void changeEntries(platform::RecordElementChange &element, const QList<ChatMessage> *then, const QList<ChatMessage> &now)
{
    const auto write = [&element](const ChatMessage &message) {
        if (!message.unreadable)
            element.entries.append(entryOf(message));
    };
    if (!then) {
        // What is stored is not known: every message to its row, and every other row removed.
        element.keptEntries.emplace();
        for (const ChatMessage &message : now) {
            write(message);
            element.keptEntries->append(entryOf(message));
        }
        return;
    }
    qsizetype first = 0;
    while (first < now.size() && first < then->size() && now.at(first) == then->at(first)
           && rowKeyOf(now.at(first)) == rowKeyOf(then->at(first)))
        ++first;
    QHash<QString, const ChatMessage *> before;
    for (qsizetype i = first; i < then->size(); ++i)
        before.insert(rowKeyOf(then->at(i)), &then->at(i));
    for (qsizetype i = first; i < now.size(); ++i) {
        const ChatMessage &message = now.at(i);
        const ChatMessage *previous = before.take(rowKeyOf(message));
        if (!previous || !(*previous == message))
            write(message);
    }
    for (const ChatMessage *gone : std::as_const(before))
        element.removedEntries.append(entryOf(*gone));
}

} // namespace

bool ChatStore::persistChatSessionRows(Preferences &preferences, const QList<ChatSession> &sessions,
                                       const QList<ChatSession> &written)
{
    QHash<QString, qsizetype> before;
    for (qsizetype i = 0; i < written.size(); ++i)
        before.insert(written.at(i).id, i);
    platform::RecordElementsChange change;
    QSet<QString> named;
    for (qsizetype position = 0; position < sessions.size(); ++position) {
        const ChatSession &session = sessions.at(position);
        // A discussion is its id's row: a second of one id (never written so) is not stored again.
        if (named.contains(session.id))
            continue;
        named.insert(session.id);
        const auto at = before.constFind(session.id);
        const ChatSession *previous = at == before.cend() ? nullptr : &written.at(*at);
        platform::RecordElementChange element{session.id, position, {}, {}, false, {}, {}, std::nullopt};
        bool changed = !previous || *at != position;
        if (!previous || !sameHead(*previous, session)) {
            element.head = compact(session.headJson());
            changed = true;
        }
        // Held without its messages: its messages are what is stored, and stay so.
        if (session.messagesHeld) {
            const bool knownBefore = previous && previous->messagesHeld;
            if (!knownBefore || previous->messages != session.messages) {
                changeEntries(element, knownBefore ? &previous->messages : nullptr, session.messages);
                element.entriesChanged = true;
                element.digest = compact(ChatSessionDigest::of(session.messages).toJson());
                changed = true;
            }
        }
        if (changed)
            change.changed.append(std::move(element));
    }
    for (const ChatSession &session : written)
        if (!named.contains(session.id))
            change.removed.append(session.id);
    if (change.changed.isEmpty() && change.removed.isEmpty())
        return true;
    return preferences.changeRecordElements(sessionsName(), change);
}

std::optional<QList<ChatMessage>> ChatStore::readChatSessionMessages(Preferences &preferences, const QString &sessionID)
{
    const std::optional<QList<platform::RecordEntry>> entries = preferences.recordEntries(sessionsName(), sessionID);
    if (!entries)
        return std::nullopt;
    return decodedMessages(*entries);
}

std::optional<QList<ChatSession>> ChatStore::restoreChatSessionRows(Preferences &preferences)
{
    const std::optional<QList<platform::RecordElement>> elements =
        preferences.recordElements(sessionsName(), chatSessionForm());
    if (!elements)
        return std::nullopt;
    QList<ChatSession> sessions;
    sessions.reserve(elements->size());
    for (const platform::RecordElement &element : *elements) {
        QJsonObject head = QJsonDocument::fromJson(element.head).object();
        head.insert(QLatin1String("messages"), QJsonArray());
        qsizetype skipped = 0;
        // A discussion that cannot be read is left out of what is shown and kept in its row.
        std::optional<ChatSession> session = ChatSession::fromJson(head, &skipped);
        if (!session || session->id != element.id)
            continue;
        session->messagesHeld = false;
        session->digest = ChatSessionDigest::fromJson(QJsonDocument::fromJson(element.digest).object());
        session->digest.count = element.entryCount;
        if (session->isDeveloper()) {
            if (std::optional<QList<ChatMessage>> messages = readChatSessionMessages(preferences, session->id)) {
                session->messages = std::move(*messages);
                session->messagesHeld = true;
            }
        }
        sessions.append(std::move(*session));
    }
    return sessions;
}

platform::RecordElementForm ChatStore::chatSessionForm()
{
    platform::RecordElementForm form;
    form.cut = [](const QByteArray &json) -> std::optional<platform::RecordElementForm::Cut> {
        QJsonObject object = QJsonDocument::fromJson(json).object();
        const QJsonValue stored = object.value(QLatin1String("messages"));
        if (!stored.isArray())
            return std::nullopt;
        const QJsonArray messages = stored.toArray();
        // The discussion's own fields read as a start reads them; of its messages only what the
        // digest needs is decoded (a move of a year's history decodes no more).
        object.insert(QLatin1String("messages"), QJsonArray());
        qsizetype skipped = 0;
        const std::optional<ChatSession> session = ChatSession::fromJson(object, &skipped);
        if (!session)
            return std::nullopt;
        platform::RecordElementForm::Cut cut;
        cut.element.id = session->id;
        cut.element.head = compact(session->headJson());
        ChatSessionDigest digest;
        digest.count = messages.size();
        for (const QJsonValue &message : messages)
            if (message.toObject().value(QLatin1String("pinned")).toBool())
                if (std::optional<ChatMessage> pinned = ChatMessage::fromJson(message))
                    digest.pinned.append(*pinned);
        for (qsizetype i = messages.size() - 1; i >= 0 && !(digest.last && digest.lastExchange); --i) {
            const QString role = messages.at(i).toObject().value(QLatin1String("role")).toString();
            const bool exchange = role == QLatin1String("user") || role == QLatin1String("assistant");
            if (digest.last && !exchange)
                continue;
            const std::optional<ChatMessage> message = ChatMessage::fromJson(messages.at(i));
            if (!message)
                continue;
            if (!digest.last)
                digest.last = message;
            if (exchange)
                digest.lastExchange = message;
        }
        cut.element.digest = compact(digest.toJson());
        // Every message as it was stored, one that cannot be read too: nothing is dropped.
        cut.entries.reserve(messages.size());
        for (qsizetype i = 0; i < messages.size(); ++i) {
            const QJsonObject message = messages.at(i).toObject();
            QString id = message.value(QLatin1String("id")).toString();
            if (id.isEmpty())
                id = QStringLiteral("unreadable-%1").arg(i);
            cut.entries.append({i, id, compact(message)});
        }
        cut.element.entryCount = cut.entries.size();
        return cut;
    };
    form.digest = [](const QList<QByteArray> &entries) {
        QList<platform::RecordEntry> rows;
        rows.reserve(entries.size());
        for (const QByteArray &entry : entries)
            rows.append({qsizetype(rows.size()), {}, entry});
        return compact(ChatSessionDigest::of(decodedMessages(rows)).toJson());
    };
    return form;
}
