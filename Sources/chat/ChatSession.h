#pragma once

#include "chat/ChatMessage.h"
#include "platform/ReferenceDate.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// What is read of a discussion's messages without them: how many, the pinned ones, the last one
// and the last of the user's or the assistant's. Kept beside the messages where the history is in a
// database, written with them in one transaction.
struct ChatSessionDigest
{
    qsizetype count = 0;
    QList<ChatMessage> pinned;
    std::optional<ChatMessage> last;
    std::optional<ChatMessage> lastExchange;

    static ChatSessionDigest of(const QList<ChatMessage> &messages);
    // Stored with each message's texts cut to `summaryLength` characters (an ellipsis the last).
    static constexpr qsizetype summaryLength = 400;
    QJsonObject toJson() const;
    static ChatSessionDigest fromJson(const QJsonObject &object);

    friend bool operator==(const ChatSessionDigest &, const ChatSessionDigest &) = default;
};

// One conversation. Chat sessions and the developer workspace's sessions share one stored list and
// are told apart by their id prefix.
struct ChatSession
{
    QString id;
    QString title;
    QString subtitle;
    std::optional<QString> projectID; // none: unfiled
    QList<ChatMessage> messages;      // oldest first
    platform::ReferenceDate updatedAt;
    // The OpenClaw runtime-session id scheme of this session; none for sessions stored before the
    // scheme had versions (the turn preparation reads none as 1).
    std::optional<int> runtimeSessionKeyVersion;
    // Where the history is in a database, a discussion is held without its messages until it is
    // shown or needed: `messages` is then empty and `digest` says what the list shows of them. A
    // discussion held so is never written with its messages.
    bool messagesHeld = true;
    ChatSessionDigest digest;

    static const QString chatIDPrefix;      // "quillmere-ui-chat-"
    static const QString developerIDPrefix; // "quillmere-developer-chat-"
    static const QString fallbackActiveID;  // "quillmere-ui-chat": no session ever carries it
    static const QString greeting;
    // What the developer workspace sends to carry on after a timed-out turn; not kept in the history.
    static const QString developerContinuationPrompt;

    // A new chat session with the greeting from the assistant.
    static ChatSession fresh(const QString &title);
    // A new, empty developer workspace session.
    static ChatSession developerFresh();

    // Not a developer workspace session.
    bool isNormal() const { return !id.startsWith(developerIDPrefix); }
    bool isDeveloper() const { return !isNormal(); }

    // Of the messages, held or not.
    qsizetype messageCount() const { return messagesHeld ? messages.size() : digest.count; }
    QList<ChatMessage> pinnedMessages() const;
    std::optional<ChatMessage> lastMessage() const;
    std::optional<ChatMessage> lastExchange() const;

    QJsonObject toJson() const;
    // Without "messages": what the database keeps of it beside its messages.
    QJsonObject headJson() const;
    // None without "id", "title", "subtitle", "messages" (an array) or "updatedAt". A message that
    // cannot be read is left out and counted in `skipped`; the others are kept. `unchanged`, when
    // given, is cleared when the session would not be written back as it was read.
    static std::optional<ChatSession> fromJson(const QJsonValue &value, qsizetype *skipped,
                                               bool *unchanged = nullptr);

    friend bool operator==(const ChatSession &, const ChatSession &) = default;
};
