#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// One recovery point: a private copy of OpenClaw's configuration, the main agent's credential file
// and the application's preferences, kept as a folder with a "metadata.json" describing it.
struct RecoveryPoint
{
    QString id;            // the folder name, "snapshot-<stamp>-<8 characters>"
    QDateTime createdAt;   // UTC, whole seconds
    QString reason;        // the caller's words, "Before quick repair"
    QString directoryPath; // as stored; never trusted for reading (see folder)
    QStringList files;     // the copies made, in their fixed order
    std::optional<QString> statePath;  // links resolved; absent in some older points
    std::optional<QString> configPath; // links resolved; absent in some older points

    // Not stored: where "metadata.json" was actually found. Restore reads the copies only from here,
    // so a record that names another folder cannot make it copy files from elsewhere.
    QString folder;
    // Not stored: found in the older store inside OpenClaw's state folder, which the agents that
    // OpenClaw runs may write. Callers that pick a point on their own pass over these.
    bool legacy = false;

    friend bool operator==(const RecoveryPoint &, const RecoveryPoint &) = default;

    // Pretty-printed JSON with sorted keys; the optional paths are left out when absent.
    QByteArray toJson() const;
    // None when a required key is missing or of the wrong type, or `createdAt` is no ISO 8601
    // date-time.
    static std::optional<RecoveryPoint> fromJson(const QByteArray &json);

    // "2026-03-04T05:06:07Z"
    static QString formatDate(const QDateTime &date);
};
