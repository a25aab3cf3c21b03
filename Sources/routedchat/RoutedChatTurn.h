#pragma once

#include "platform/Preferences.h"
#include "platform/ReferenceDate.h"
#include "routedchat/RoutedChatTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

// One stored turn of the routed conversation. Finished once it has a reply or an error; a turn
// with neither is still waiting for its chat request (or for recovery after a quit).
struct RoutedChatTurn
{
    QUuid id;
    QString prompt;
    platform::ReferenceDate createdAt;
    RoutedSelection selection;
    std::optional<QString> reply;
    std::optional<QString> actualModelID;
    std::optional<qint64> inputTokens;
    std::optional<qint64> outputTokens;
    std::optional<bool> modelMatched;
    std::optional<QString> error;

    bool isPending() const { return !reply && !error; }

    QJsonObject toJson() const; // absent optionals are missing keys
    // None when a required key is missing or mistyped, or the id, date or selection cannot be read.
    static std::optional<RoutedChatTurn> fromJson(const QJsonObject &object);

    friend bool operator==(const RoutedChatTurn &, const RoutedChatTurn &) = default;
};

// The routed conversation as it is kept between runs: compact JSON under one data value.
struct RoutedStoredChat
{
    QString sessionID;
    QList<RoutedChatTurn> turns;
    std::optional<QString> pendingPrompt;

    static const platform::PreferenceKey<QByteArray> key;
    static constexpr auto sessionPrefix = "quillmere-routed-";

    QJsonObject toJson() const;

    // The stored conversation, read turn by turn: a turn that cannot be read is left out and the
    // others kept. None when nothing is stored, the value is not a conversation, or its id is not a
    // routed one. Whenever something was left out or refused, the stored bytes are first copied
    // under the key's backup keys, so the next save cannot lose them.
    static std::optional<RoutedStoredChat> load(platform::Preferences &preferences);
    // Replaces the stored conversation.
    void save(platform::Preferences &preferences) const;

    // "quillmere-routed-" and a new upper-case UUID.
    static QString newSessionID();
};
