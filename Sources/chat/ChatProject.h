#pragma once

#include "platform/ReferenceDate.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

// A folder of chat sessions. Its title and brief are the user's own words and are not redacted.
struct ChatProject
{
    QString id; // "quillmere-chat-project-" and a UUID
    QString title;
    QString icon = QStringLiteral("folder");
    QString colorName = QStringLiteral("red");
    QString brief;
    platform::ReferenceDate createdAt;

    static const QString idPrefix;

    // "Project <index>", a folder icon in red, no brief, created now.
    static ChatProject fresh(int index);

    QJsonObject toJson() const; // all six keys, always
    // None without "id", "title" or "createdAt"; icon, colour and brief default when absent.
    static std::optional<ChatProject> fromJson(const QJsonValue &value);
};
