#pragma once

#include "platform/ReferenceDate.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

// One developer project: a folder on disk with a name, an icon and a colour. One record per folder.
struct DeveloperProject
{
    QString id; // upper-case UUID text, fixed at creation
    QString name;
    QString path; // absolute, standardized
    QString icon = QStringLiteral("curlybraces.square");
    QString colorName = QStringLiteral("red");
    platform::ReferenceDate createdAt;
    platform::ReferenceDate lastOpenedAt;

    // The folder the record stands for: its path standardized ("." and ".." segments and repeated
    // or trailing separators gone). Two records with one folder key are one project.
    QString folderKey() const;

    QJsonObject toJson() const; // all seven keys, always
    // None without "id", "name", "path" (texts), "createdAt" or "lastOpenedAt" (numbers); icon
    // and colour default when absent or mistyped.
    static std::optional<DeveloperProject> fromJson(const QJsonValue &value);

    friend bool operator==(const DeveloperProject &, const DeveloperProject &) = default;
};
