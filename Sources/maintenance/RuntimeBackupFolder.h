#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The application's runtime-backups folder, "runtime-backups" in the application's data folder: recovery archives, update checkpoints and activation blocks. The folder
// is 0700, every record in it 0600 and written whole and atomically.
class RuntimeBackupFolder
{
public:
    static QString path(const QString &home);

    // A new name in the folder: `prefix`, a random UUID in upper case, `suffix`.
    static QString newEntryPath(const QString &home, const QString &prefix, const QString &suffix = {});

    // A digest naming one runtime's records: the locations with their links resolved, joined by
    // NUL, hashed with SHA-256, the first 16 bytes as 32 lower-case hex characters.
    static QString identity(const QStringList &locations);

    // Replaces the record `fileName` in the folder with `contents` (0600), creating the folder 0700
    // and setting it 0700. Throws MaintenanceError with the system's reason.
    static void writeRecord(const QString &home, const QString &fileName, const QByteArray &contents);

    // Deletes `path` (a link itself, never its target); none missing counts as done. Throws
    // MaintenanceError with the system's reason.
    static void removeRecord(const QString &path);

    // Whether anything stands at `path`, a link pointing nowhere included.
    static bool exists(const QString &path);
};
