#pragma once

#include "chat/ChatMessage.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// One kind of tool activity in OpenClaw's replies, found by keywords, that the transcript can hide.
struct ChatToolVisibilityOption
{
    QString id;
    QString title;
    QString detail;
    QString systemImage;
    QStringList keywords; // lower case

    // The five fixed categories; their order decides when a message matches several.
    static const QList<ChatToolVisibilityOption> &all();
    // The index in all() of the message's category: the first with a keyword in its role,
    // metadata and first 8,000 characters, else "shell" when a generic tool word is there.
    static std::optional<qsizetype> categoryIndex(const ChatMessage &message);

    friend bool operator==(const ChatToolVisibilityOption &, const ChatToolVisibilityOption &) = default;
};
