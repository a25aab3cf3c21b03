#pragma once

#include "engine/InstallerEngine.h"
#include "platform/Environment.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <system_error>

// The disk-space service of runtime maintenance: how much space a repair needs and has, whether a
// failure reports a full disk, and the one clean-up it offers, npm's download cache
// (~/.npm/_cacache), deleted only after the user confirmed, only while no process holds a file in
// it, and only when it is a plain folder of this user. Nothing else is ever deleted here.
//
// Every operation blocks; measuring walks whole folders, so callers run it on a worker.
class OpenClawStorageRecovery
{
public:
    using Run = std::function<ShellResult(const QString &commandLine)>;
    // Deletes a folder and everything in it, links not followed.
    using RemoveTree = std::function<std::error_code(const QString &path)>;

    struct Snapshot
    {
        quint64 available = 0;              // free bytes of the volume holding home
        quint64 required = 0;               // what a repair needs: backup estimate plus update reserve
        std::optional<quint64> cacheBytes;  // allocated by the npm download cache; none when not measurable or not safe
        std::optional<quint64> backupBytes; // allocated by the runtime-backups folder
        QString detail;                     // how `required` was obtained
    };

    explicit OpenClawStorageRecovery(QString home, platform::Environment environment = platform::currentEnvironment());

    // Replaceable so that a failing deletion can be shown; std::filesystem::remove_all by default.
    RemoveTree removeTree;

    // Free space, the repair requirement (the state folder's offline-backup estimate plus the update
    // reserve; the reserve alone when there is no state or no estimate) and the cache and backup
    // sizes. Throws MaintenanceError only when free space cannot be read.
    Snapshot snapshot() const;

    // The free bytes at `at` when they are at least `required`; otherwise throws the message that
    // sends the user to storage recovery.
    static quint64 requireSpace(const QString &at, quint64 required,
                                const std::function<quint64(const QString &)> &freeBytes);

    // The lower-case phrases of a full disk, in the order they are tried.
    static const QStringList &storageFailurePhrases();
    // A full disk reported in the text's primary section (letter case ignored).
    static bool isStorageFailure(const QString &text);

    // Deletes npm's download cache: refuses without confirmation, does nothing without a cache,
    // checks with lsof (limited to 120 s) that no process holds a file in it, sets it aside under a
    // new name and deletes that. Throws MaintenanceError saying what was left untouched.
    void clearCache(bool confirmed, const Run &run) const;

    // ~/.npm/_cacache when both it and ~/.npm are plain folders of this user; none when either is
    // missing. Throws when either is a link, not a folder, or another user's.
    std::optional<QString> validatedCache() const;

    // Bytes allocated on disk by the regular files below a folder (links not followed); 0 for a
    // missing folder. Throws MaintenanceError.
    static quint64 size(const QString &folder);

private:
    QString m_home;
    platform::Environment m_environment;
};
