#pragma once

#include "platform/ReferenceDate.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

// One message of a conversation. Its text is always secret-redacted: on creation and again on
// every read from the store, so a secret that slipped into an older stored value never comes back.
// Only `pinned` changes after creation; any other change replaces the message.
struct ChatMessage
{
    QUuid id;
    QString role; // "user", "assistant" or "error"
    QString text;
    std::optional<QString> metadata;
    std::optional<QString> modelName;
    std::optional<QString> imagePath;
    platform::ReferenceDate createdAt;
    bool pinned = false;
    // Stands for a stored message the application cannot read (no UUID, no date, no role): shown as
    // one line, never written, so that its row keeps what it holds.
    bool unreadable = false;

    // Where a message read from the database is stored: its row's position among its discussion's
    // messages and its entry id. Every write goes to that row. A message that is the same wherever
    // it is stored compares equal.
    struct StoredRow
    {
        qsizetype position = -1; // negative: not read from a row
        QString entryID;

        friend bool operator==(const StoredRow &, const StoredRow &) { return true; }
    };
    StoredRow row;

    // The model name of messages the application writes itself rather than a model.
    static QString applicationModelName() { return QStringLiteral("Quillmere"); }

    // A new message: a new id, created now, not pinned, its text redacted.
    static ChatMessage make(const QString &role, const QString &text, std::optional<QString> metadata = std::nullopt,
                            std::optional<QString> modelName = std::nullopt,
                            std::optional<QString> imagePath = std::nullopt);

    // What stands for a stored message that cannot be read, in its row.
    static ChatMessage unreadableStandIn(qsizetype position, const QString &entryID);
    static QString unreadableText() { return QStringLiteral("A message here could not be read. It is kept as it was stored."); }

    QJsonObject toJson() const;
    // None when "id", "role", "text" or "createdAt" is missing or of the wrong type; a mistyped
    // optional reads as absent, a missing or mistyped "pinned" as false. `unchanged`, when given,
    // is cleared when the message would not be written back as it was read (a default filled in,
    // a key dropped, a lower-case id, text masked).
    static std::optional<ChatMessage> fromJson(const QJsonValue &value, bool *unchanged = nullptr);

    friend bool operator==(const ChatMessage &, const ChatMessage &) = default;
};
